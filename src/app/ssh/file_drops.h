// FileDrops: files and text other programs give the window. A drag over the window is answered
// by what the place under it takes, and the drop lands at the drag's last position: files on a
// local shell are typed as quoted paths, text is pasted like any paste, files on a shown remote
// folder are offered for upload there; other pages, dialogs and SSH sessions take no files.
// Files handed over by another program open the hand-off page, which offers the servers of the
// open SSH tabs. It owns the drag's last position; carrying out a page's answer and typing into
// a session go up as commands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/session_id.h"
#include "app/model/window_event.h"
#include "app/model/window_event_handler.h"
#include "app/pages/page_stacks.h"
#include "app/pages/prompt_dialog.h"

namespace vexa::app {

class FileDrops {
 public:
  FileDrops(AppContext& context, PageStacks& pages, PromptQueue& prompts, AppCommands& commands)
      : context_(context), pages_(pages), prompts_(prompts), commands_(commands) {}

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
  AppCommands& commands_;
  // The last position of a drag over the window; the drop lands there.
  std::optional<PointPx> position_;
};

}  // namespace vexa::app
