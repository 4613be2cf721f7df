// FileDrops: files and text other programs give the window. A drag over the window is answered
// by what the place under it takes, and the drop lands at the drag's last position: files on a
// local shell are typed as quoted paths, text is pasted like any paste, files on a shown remote
// folder are offered for upload there; other pages, dialogs and SSH sessions take no files.
// Files handed over by another program open the hand-off page, which offers the servers of the
// open SSH tabs. It owns the drag's last position; the panes under a point, carrying out a
// page's answer and typing into a session are the App's (FileDropActions).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/app_context.h"
#include "app/model/window_event.h"
#include "app/model/window_event_handler.h"
#include "app/pages/page_stacks.h"
#include "app/pages/prompt_dialog.h"

namespace vexa::app {

// What the drops ask of the App beyond the shared context.
class FileDropActions {
 public:
  // The session whose terminal pane lies under the window point; none over anything else.
  virtual Session* terminal_session_at(double x, double y) = 0;
  // Carries out a page's answer.
  virtual void perform(AppAction action) = 0;
  // Types the text into the session's program as a paste.
  virtual void paste_into_session(SessionId id, const std::string& text) = 0;

 protected:
  FileDropActions() = default;
  FileDropActions(const FileDropActions&) = default;
  FileDropActions& operator=(const FileDropActions&) = default;
  ~FileDropActions() = default;
};

class FileDrops {
 public:
  FileDrops(AppContext& context, PageStacks& pages, PromptQueue& prompts, FileDropActions& actions)
      : context_(context), pages_(pages), prompts_(prompts), actions_(actions) {}

  // A drag over the window: what the place under the position takes of what is offered.
  DropAnswer drag_over(std::span<const DropFormat> formats, std::optional<PointPx> position);
  // The drag moved without asking again.
  void drag_moved(PointPx position) { position_ = position; }
  // The drop at the drag's last position; true when something took it.
  bool drop(const WindowEvent::FileDrop& drop);
  // Files another program handed over: the hand-off page opens with the regular files among
  // them, offering the servers of the open SSH tabs; with one open already they join it.
  void open_handed(const std::vector<std::string>& paths);
  // The text into the active session when it is a terminal; whether it went.
  bool paste_into_active_terminal(const std::string& text);

 private:
  // The terminal session shown at a drag position, when no page or dialog covers it.
  [[nodiscard]] std::optional<SessionId> target_session(std::optional<PointPx> position);

  AppContext& context_;
  PageStacks& pages_;
  PromptQueue& prompts_;
  FileDropActions& actions_;
  // The last position of a drag over the window; the drop lands there.
  std::optional<PointPx> position_;
};

}  // namespace vexa::app
