/*
 * Turns a press on a pane's scrollbar into one of two gestures: a thumb drag, which keeps the grab
 * offset, or a held track, which keeps the time of its next page. press() looks through the docked
 * panes for the bar that was hit, focuses that pane and stores its session id. Later steps work on
 * the active session and scroll only while its id is still the stored one.
 */
#include "app/terminal_view/scrollbar_input.h"
#include "app/model/window_state.h"

#include "app/input/scrollbar_gesture.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"

namespace vexa::app {

namespace {

double renderer_scale(AppContext& context) {
  const render::Renderer* renderer = context.renderer();
  return renderer != nullptr ? renderer->scale() : 1.0;
}

}  // namespace

bool ScrollbarInput::press(double x, double y) {
  const WindowState& state = context_.window_state();
  const double scale = renderer_scale(context_);
  for (const auto& [path, index] : collect_dock_rects(state.dock_layout, state.dock_root)) {
    const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
    if (leaf == nullptr || index >= leaf->sessions.size()) continue;
    const Session& session = leaf->sessions[index];
    if (!is_terminal(session)) continue;
    const auto bar = session.terminal->scrollbar();
    const render::GridLayout& pane = session.pane_layout;
    const auto geometry = bar ? scrollbar_geometry(*bar, pane, scale) : std::nullopt;
    if (!geometry) continue;
    const double local_y = y - pane.y;
    const auto part = scrollbar_hit(*geometry, x - pane.x, local_y);
    if (!part) continue;
    // From focus_session() on, the code uses this copied id and the local geometry, no longer the
    // references into the dock tree.
    const SessionId id = session.id;
    context_.focus_session(path, index);
    clear_terminal_selection(selection_target(context_.active_session()), false);
    context_.redraw(Redraw::noted());
    if (*part == ScrollbarPart::Thumb) {
      // The offset inside the thumb is kept for drag(): with the thumb's top at 40 and the press
      // at 46 it is 6.
      gesture_ = Gesture{id, local_y - geometry->thumb_top, {}};
      return true;
    }
    // The gesture must be set before the first page, because page_toward_pointer() refuses to
    // scroll without one. A track press that scrolls nothing drops it again but still returns
    // true, as the bar was hit.
    gesture_ = Gesture{id, std::nullopt, {}};
    if (page_toward_pointer(y)) {
      gesture_->next_page = base::clock_now(context_.clock()) + kPageRepeat;
    } else {
      gesture_.reset();
    }
    return true;
  }
  return false;
}

bool ScrollbarInput::drag(double y) {
  if (!gesture_ || !gesture_->grab) return false;
  Session& session = context_.active_session();
  if (session.id != gesture_->session || !is_terminal(session)) return false;
  const auto bar = session.terminal->scrollbar();
  const auto geometry =
      bar ? scrollbar_geometry(*bar, session.pane_layout, renderer_scale(context_)) : std::nullopt;
  if (!geometry) return false;
  const auto row = thumb_drag_row(*bar, *geometry, y - session.pane_layout.y, *gesture_->grab);
  // A pointer move too small to reach another row ends here, without a scroll or a redraw.
  if (!row || *row == bar->offset) return false;
  session.terminal->scroll_viewport(terminal::ScrollTarget::ToRow, static_cast<std::int64_t>(*row));
  session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
  context_.redraw(Redraw::noted());
  return true;
}

bool ScrollbarInput::page_toward_pointer(double y) {
  Session& session = context_.active_session();
  if (!gesture_ || session.id != gesture_->session || !is_terminal(session)) return false;
  const auto bar = session.terminal->scrollbar();
  const auto geometry =
      bar ? scrollbar_geometry(*bar, session.pane_layout, renderer_scale(context_)) : std::nullopt;
  if (!geometry) return false;
  const std::int64_t rows = page_toward(*bar, *geometry, y - session.pane_layout.y);
  // Zero rows scrolled counts as a failed page, and both callers then end the gesture.
  if (scroll_terminal_by(selection_target(session), rows, false, false) == 0) return false;
  context_.redraw(Redraw::noted());
  return true;
}

bool ScrollbarInput::repeat(base::Instant now) {
  if (!gesture_ || gesture_->grab || now < gesture_->next_page) return false;
  // The last cursor position is read at each repeat, so paging follows a pointer that moves while
  // the button is held.
  if (!page_toward_pointer(context_.window_state().last_cursor_y)) {
    gesture_.reset();
    return false;
  }
  // Counted from now and not from the missed deadline, so a late call pages once instead of
  // catching up in a burst.
  gesture_->next_page = now + kPageRepeat;
  return true;
}

std::optional<base::Instant> ScrollbarInput::deadline() const {
  if (!gesture_ || gesture_->grab) return std::nullopt;
  return gesture_->next_page;
}

}  // namespace vexa::app
