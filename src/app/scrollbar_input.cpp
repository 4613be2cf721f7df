// A terminal pane's scrollbar under the mouse: a press on the thumb drags it, a press on the
// track beside it pages toward the press and repeats every 45 ms while the button is held.
#include "app/app.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"

namespace vexa::app {

namespace {

constexpr base::Duration kPageRepeat = base::Duration::from_millis(45);

}  // namespace

// Finds the pane whose scrollbar lies under the press and starts a gesture on it. True means the
// press was used up, even if nothing scrolled; false leaves it to the caller.
bool App::press_scrollbar(double x, double y) {
  const double scale = renderer_ ? renderer_->scale() : 1.0;
  for (const auto& [path, index] :
       collect_dock_rects(window_state_.dock_layout, window_state_.dock_root)) {
    const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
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
    // The id is copied before the focus changes; from here on the code works on the active
    // session, not on the leaf found above.
    const SessionId id = session.id;
    focus_session(path, index);
    clear_terminal_selection(active_selection_target(), false);
    redraw_requested_ = true;
    if (*part == ScrollbarPart::Thumb) {
      // The grab is the distance from the thumb's top to the press: with the press at 50 in the
      // pane and the thumb top at 40 it is 10. A set grab also marks the gesture as a drag; an
      // empty one means paging.
      scrollbar_gesture_ = ScrollbarGesture{id, local_y - geometry->thumb_top, {}};
      return true;
    }
    // The gesture must exist before the first page, because page_scrollbar_toward refuses to
    // scroll without one for the active session.
    scrollbar_gesture_ = ScrollbarGesture{id, std::nullopt, {}};
    if (page_scrollbar_toward(y)) {
      scrollbar_gesture_->next_page = base::clock_now(clock_) + kPageRepeat;
    } else {
      scrollbar_gesture_.reset();
    }
    return true;
  }
  return false;
}

bool App::drag_scrollbar(double y) {
  if (!scrollbar_gesture_ || !scrollbar_gesture_->grab) return false;
  Session& session = window_state_.active_session_mut();
  // Focus may have moved since the press; another session must not be scrolled by this drag.
  if (session.id != scrollbar_gesture_->session || !is_terminal(session)) return false;
  const auto bar = session.terminal->scrollbar();
  const auto geometry =
      bar ? scrollbar_geometry(*bar, session.pane_layout, renderer_ ? renderer_->scale() : 1.0)
          : std::nullopt;
  if (!geometry) return false;
  const auto row = thumb_drag_row(*bar, *geometry, y - session.pane_layout.y, *scrollbar_gesture_->grab);
  if (!row || *row == bar->offset) return false;
  session.terminal->scroll_viewport(terminal::ScrollTarget::ToRow, static_cast<std::int64_t>(*row));
  session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
  redraw_requested_ = true;
  return true;
}

bool App::page_scrollbar_toward(double y) {
  Session& session = window_state_.active_session_mut();
  if (!scrollbar_gesture_ || session.id != scrollbar_gesture_->session || !is_terminal(session)) {
    return false;
  }
  const auto bar = session.terminal->scrollbar();
  const auto geometry =
      bar ? scrollbar_geometry(*bar, session.pane_layout, renderer_ ? renderer_->scale() : 1.0)
          : std::nullopt;
  if (!geometry) return false;
  const std::int64_t rows = page_toward(*bar, *geometry, y - session.pane_layout.y);
  // Zero rows moved counts as failure, which makes both callers drop the gesture and so ends the
  // repeat.
  if (scroll_terminal_by(selection_target(session), rows, false, false) == 0) return false;
  redraw_requested_ = true;
  return true;
}

bool App::repeat_scrollbar_page(base::Instant now) {
  if (!scrollbar_gesture_ || scrollbar_gesture_->grab || now < scrollbar_gesture_->next_page) {
    return false;
  }
  // The latest cursor position is used, so paging follows a pointer that moves while the button is
  // held.
  if (!page_scrollbar_toward(window_state_.last_cursor_y)) {
    scrollbar_gesture_.reset();
    return false;
  }
  // Counted from now, not from the missed deadline: a page due at 1045 ms but run at 1100 is
  // followed by one at 1145, without a burst to catch up.
  scrollbar_gesture_->next_page = now + kPageRepeat;
  return true;
}

}  // namespace vexa::app
