// LinkHover: web links under the pointer. While Ctrl is held over a terminal cell whose
// hyperlink is an http or https address, the link's cells are underlined and the pointer becomes
// a hand; a Ctrl+click asks "Visit this link?" before anything is opened. It owns the session
// whose link is underlined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/prompt_action.h"
#include "render/renderer.h"

namespace vexa::app {

// A terminal pane's cell under a window point.
struct PaneCell {
  DockPath path;
  std::size_t index = 0;
  std::pair<std::uint16_t, std::uint16_t> cell;  // row, column
};

// What the hover asks of the App.
class LinkHoverActions {
 public:
  virtual std::uint32_t modifiers() const = 0;
  virtual std::optional<PaneCell> terminal_cell_at(double x, double y) const = 0;
  // The session's pane shows a page of its own over the terminal.
  virtual bool page_shown(SessionId id) const = 0;
  // A button, a selection drag or a scrollbar is held: no link is hovered.
  virtual bool pointer_held() const = 0;
  virtual bool open_prompt(std::string title, std::string message, std::string button,
                           PromptAction action) = 0;

 protected:
  LinkHoverActions() = default;
  LinkHoverActions(const LinkHoverActions&) = default;
  LinkHoverActions& operator=(const LinkHoverActions&) = default;
  ~LinkHoverActions() = default;
};

class LinkHover {
 public:
  LinkHover(AppContext& context, LinkHoverActions& actions)
      : context_(context), actions_(actions) {}

  // Follows the last pointer position; true when the underlined link changed.
  bool update();
  // A left press with Ctrl on a link asks before it opens; true when it did.
  bool open_at(double x, double y);

 private:
  std::optional<std::pair<PaneCell, std::string>> web_link_at(double x, double y) const;
  void set_spans(SessionId id, std::vector<render::CellSpan> spans);
  void update_cursor();

  AppContext& context_;
  LinkHoverActions& actions_;
  std::optional<SessionId> hovered_;
};

}  // namespace vexa::app
