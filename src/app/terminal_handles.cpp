// The touch handles of a terminal pane's selection: a finger on one drags that end while the
// other stays; held past the pane's top or bottom the text scrolls in a row per step.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "render/selection_handles.h"

namespace vexa::app {

namespace {

// The selection end a handle's bar at (x, y) stands for. The bar stands between cells, so the
// end handle's cell is the one before it; points past the grid take its edge cells.
terminal::ScreenPoint handle_cell(const render::GridLayout& pane, std::uint32_t top,
                                  SelectionHandle handle, double x, double y) {
  const double left = double(pane.x) + pane.pad_left;
  const double up = double(pane.y) + pane.pad_top;
  // Kept at 1 or more, since a layout without a cell size would divide by zero below.
  const double width = std::max<std::uint32_t>(pane.cell_width, 1);
  const double height = std::max<std::uint32_t>(pane.cell_height, 1);
  const double last_column = std::max(double(pane.columns) - 1.0, 0.0);
  const double last_row = std::max(double(pane.rows) - 1.0, 0.0);
  // With cells 10 wide and the grid at x 0, a bar at 78 rounds to boundary 8: a start handle takes
  // column 8, an end handle column 7. Boundary 0 would give the end handle column -1, which the
  // next clamp turns into 0.
  const double boundary = std::clamp(std::round((x - left) / width), 0.0, double(pane.columns));
  const double column =
      std::clamp(handle == SelectionHandle::End ? boundary - 1.0 : boundary, 0.0, last_column);
  const double row = std::clamp(std::floor((y - up) / height), 0.0, last_row);
  return {base::Row(top + static_cast<std::uint32_t>(row)),
          base::Col(static_cast<std::uint16_t>(column))};
}

// 1 while the handle is held above the grid, 2 below it, else 0.
std::uint8_t autoscroll_direction(const render::GridLayout& pane, double y) {
  const double up = double(pane.y) + pane.pad_top;
  if (y < up) return 1;
  // The bottom edge itself counts as below: with the grid at y 20 and 10 rows of 16, y 179 gives 0
  // and y 180 gives 2.
  if (y >= up + double(pane.rows) * pane.cell_height) return 2;
  return 0;
}

}  // namespace

// Tests the active terminal of each laid-out pane for a handle under the finger and records the
// drag from the first hit. Returns false, with nothing changed, when no handle is there.
bool App::grab_terminal_selection_handle(double x, double y) {
  if (!window_state_.touch_mode) return false;
  const double scale = std::max(window_->scale_factor(), 1.0);
  for (const DockLayoutEntry& entry : window_state_.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, entry.path);
    if (leaf == nullptr || leaf->active >= leaf->sessions.size()) continue;
    const Session& session = leaf->sessions[leaf->active];
    if (!is_terminal(session)) continue;
    const std::optional<terminal::Selection> shown = session.terminal->selection();
    const std::uint32_t top = viewport_top_row(*session.terminal);
    const render::GridLayout& pane = session.pane_layout;
    const auto handle = selection_handle_at(shown, pane, top, float(x), float(y), scale);
    if (!handle) continue;
    const std::optional<HandlePlace> at = selection_handle_place(*shown, pane, top, *handle);
    if (!at) continue;
    // The selection may run backwards, so its ends are put in order before the one opposite the
    // handle is taken as fixed.
    const terminal::Selection ends = ordered(*shown);
    // The grab offset is measured from the middle of the handle's row. Each move subtracts it, so
    // the end does not jump to the finger at the press.
    terminal_handle_drag_ = TerminalHandleDrag{
        session.id, *handle, *handle == SelectionHandle::Start ? ends.end : ends.start,
        PointPx{x - at->x, y - (at->row_top + at->height / 2)}, PointPx{x, y}, std::nullopt};
    // Moves and scroll steps act on the active session and check its id against the drag's, so the
    // grabbed pane has to be the focused one.
    focus_session(entry.path, leaf->active);
    mark_redraw();
    return true;
  }
  return false;
}

// Moves the grabbed end to the finger and returns whether the selection changed. If another
// session has become active, the drag is dropped.
bool App::drag_terminal_selection_handle(double x, double y) {
  if (!terminal_handle_drag_) return false;
  // Refused before it is stored: a NaN would pass through the clamps and end in an undefined cast
  // to a row and column.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  TerminalHandleDrag& drag = *terminal_handle_drag_;
  Session& session = window_state_.active_session_mut();
  if (session.id != drag.session || !is_terminal(session)) {
    terminal_handle_drag_.reset();
    return false;
  }
  // Stored as it came, without the grab offset, because the autoscroll hands it back to this
  // method, which subtracts the offset itself.
  drag.finger = PointPx{x, y};
  const double hx = x - drag.grab.x;
  const double hy = y - drag.grab.y;
  const render::GridLayout& pane = session.pane_layout;
  drag.autoscroll =
      autoscroll_deadline(autoscroll_direction(pane, hy), drag.autoscroll, base::clock_now(clock_));
  // The viewport's top is read anew on each call, so after a scroll the same finger position gives
  // a different row.
  const terminal::ScreenPoint moving =
      handle_cell(pane, viewport_top_row(*session.terminal), drag.handle, hx, hy);
  session.selection.keyboard.reset();
  const bool changed = set_terminal_selection(selection_target(session), SelectionEnds{drag.fixed, moving});
  if (changed) mark_redraw();
  return changed;
}

// Once the step is due, scrolls one row and replays the last finger position, so the selection
// grows while the finger rests.
bool App::autoscroll_terminal_handle(base::Instant now) {
  if (!terminal_handle_drag_ || !terminal_handle_drag_->autoscroll) return false;
  SelectionAutoscroll& step = *terminal_handle_drag_->autoscroll;
  if (now < step.due) return false;
  // The next step is a step from now, so a late tick never leaves a past deadline.
  step.due = now + SelectionAutoscroll::kStep;
  Session& session = window_state_.active_session_mut();
  if (session.id != terminal_handle_drag_->session || !is_terminal(session)) return false;
  const std::int64_t rows = step.direction == 1 ? -1 : 1;
  // With nothing left to scroll the selection stays as it is; the deadline has already moved on,
  // so the next try waits a full step.
  if (scroll_terminal_by(selection_target(session), rows, false, true) == 0) return false;
  const PointPx finger = terminal_handle_drag_->finger;
  drag_terminal_selection_handle(finger.x, finger.y);
  mark_redraw();
  return true;
}

std::optional<base::Instant> App::terminal_handle_deadline() const {
  if (!terminal_handle_drag_ || !terminal_handle_drag_->autoscroll) return std::nullopt;
  return terminal_handle_drag_->autoscroll->due;
}

// Clears the drag and tells whether there was one. The primary selection is thus set once, at the
// end, and not on each move.
bool App::finish_terminal_handle_drag() {
  if (!std::exchange(terminal_handle_drag_, std::nullopt)) return false;
  set_primary_from_selection();
  return true;
}

// Tied to the same touch mode flag as the grab, so handles that are not drawn cannot be grabbed
// either.
void App::draw_terminal_selection_handles(Session& session, std::vector<render::ShapeVertex>& out) const {
  if (!window_state_.touch_mode || !is_terminal(session)) return;
  draw_selection_handles(out, session.terminal->selection(), session.pane_layout,
                         viewport_top_row(*session.terminal), render::selection_handle_color(palette_));
}

}  // namespace vexa::app
