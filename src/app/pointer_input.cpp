// The pointer's road into the App: the open menu and dialog take it first, then a dock's tab
// strip, then the pages; a left press in a terminal pane focuses its dock and hands
// the press to the selection drag, moves and the release follow it, and the tick scrolls a drag
// held past the pane's edge. What the drag selects is PointerSelection's.
#include "app/app.h"
#include "app/dock_layout.h"
#include "app/pane_selection.h"

namespace vexa::app {

bool App::on_pointer(const PointerEvent& pointer) {
  if (pointer.source.device != PointerDevice::Mouse) return false;
  if (pointer.position) {
    window_state_.last_cursor_x = pointer.position->x;
    window_state_.last_cursor_y = pointer.position->y;
  }
  const bool button = pointer.kind == PointerKind::LeftButton ||
                      pointer.kind == PointerKind::RightButton ||
                      pointer.kind == PointerKind::MiddleButton;
  if (button && !pointer.released) keys_.note_pointer_button();
  // The menu and the dialog sit over everything; a right press opens the context menu of what
  // lies under it (or closes an open menu).
  if (const auto taken = menu_pointer(pointer)) return *taken;
  if (const auto taken = dialog_pointer(pointer)) return *taken;
  // Then a left press on a dock's tab strip, over the pages and the terminals.
  if (pointer.kind == PointerKind::LeftButton && !pointer.released && pointer.position) {
    if (auto hit = chrome_hit_at(pointer.position->x, pointer.position->y)) {
      const bool done =
          activate_chrome_button(hit->second.kind, std::move(hit->first), hit->second.index);
      if (done) redraw_requested_ = true;
      return done;
    }
  }
  if (pointer.kind == PointerKind::RightButton) {
    if (pointer.released || !pointer.position) return false;
    return open_context_menu(pointer.position->x, pointer.position->y);
  }
  if (const auto taken = page_pointer(pointer)) return *taken;
  if (pointer.kind == PointerKind::Moved) {
    const bool changed = pointer_.move(window_state_, base::clock_now(clock_));
    if (changed) redraw_requested_ = true;
    return changed;
  }
  if (pointer.kind != PointerKind::LeftButton) return false;
  if (pointer.released) {
    const PointerRelease release = pointer_.release(window_state_, *window_);
    if (release.copy) copy_terminal_selection();
    if (release.changed) redraw_requested_ = true;
    return release.changed;
  }
  if (!pointer.position) return false;
  return begin_pointer_selection(pointer.position->x, pointer.position->y);
}

bool App::begin_pointer_selection(double x, double y) {
  for (const auto& [path, index] :
       collect_dock_rects(window_state_.dock_layout, window_state_.dock_root)) {
    const Session& target = leaf_at_path(window_state_.dock_root, path)->sessions[index];
    const auto cell = pane_cell_at(target.pane_layout, x, y);
    if (!cell) continue;
    const DockPath dock = path;
    const std::size_t at = index;
    const bool focused = focus_session(dock, at);
    const PointerPress press =
        pointer_.press(window_state_, *cell, x, y, base::clock_elapsed(clock_), *window_);
    if (press.started) redraw_requested_ = true;
    return focused || press.changed;
  }
  return false;
}

}  // namespace vexa::app
