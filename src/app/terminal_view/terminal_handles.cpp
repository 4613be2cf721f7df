/*
 * Turns finger events on a terminal selection's touch handles into new selection ends. A grab
 * hit-tests the panes, records the end that stays and the finger's offset from the handle, and
 * focuses the pane. Each drag then maps the finger to a cell and sets the selection from both
 * ends. While the handle is past the pane's top or bottom, the drag carries a deadline; the caller
 * passes the time to autoscroll, which scrolls one row and replays the last finger position. All
 * steps share the one optional drag, and without it they do nothing.
 */
#include "app/terminal_view/terminal_handles.h"
#include "app/model/window_handle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/terminal_view/primary_selection.h"
#include "render/selection_handles.h"

namespace vexa::app {

namespace {

// The selection end a handle's bar at (x, y) stands for. The bar stands between cells, so the
// end handle's cell is the one before it; points past the grid take its edge cells.
terminal::ScreenPoint handle_cell(const render::GridLayout& pane, std::uint32_t top,
                                  SelectionHandle handle, double x, double y) {
  // The grid starts inside the pane's padding. Cell sizes are raised to at least 1, so a pane not
  // yet measured divides by 1 and not by zero.
  const double left = double(pane.x) + pane.pad_left;
  const double up = double(pane.y) + pane.pad_top;
  const double width = std::max<std::uint32_t>(pane.cell_width, 1);
  const double height = std::max<std::uint32_t>(pane.cell_height, 1);
  const double last_column = std::max(double(pane.columns) - 1.0, 0.0);
  const double last_row = std::max(double(pane.rows) - 1.0, 0.0);
  // Rounding finds the nearest line between cells. With cells 10 wide and x 34 past the left edge,
  // the boundary is 3: a start handle takes column 3, an end handle column 2.
  const double boundary = std::clamp(std::round((x - left) / width), 0.0, double(pane.columns));
  const double column =
      std::clamp(handle == SelectionHandle::End ? boundary - 1.0 : boundary, 0.0, last_column);
  const double row = std::clamp(std::floor((y - up) / height), 0.0, last_row);
  return {base::Row(top + static_cast<std::uint32_t>(row)),
          base::Col(static_cast<std::uint16_t>(column))};
}

// 1 while the handle is held above the grid, 2 below it, else 0.
std::uint8_t autoscroll_direction(const render::GridLayout& pane, double y) {
  // The lower edge itself counts as below: with the grid's top at 4 and 10 rows of 20, y 203 gives
  // 0 and y 204 gives 2.
  const double up = double(pane.y) + pane.pad_top;
  if (y < up) return 1;
  if (y >= up + double(pane.rows) * pane.cell_height) return 2;
  return 0;
}

}  // namespace

bool TerminalHandles::grab(double x, double y) {
  const WindowState& state = context_.window_state();
  if (!state.touch_mode) return false;
  const double scale = std::max(context_.window().scale_factor(), 1.0);
  for (const DockLayoutEntry& entry : state.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(state.dock_root, entry.path);
    // Only the leaf's active session is on screen, so only its handles can be hit.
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
    const terminal::Selection ends = ordered(*shown);
    // The ends are put in order first, so the fixed end is the one opposite the handle whichever
    // way the selection was made.
    drag_ = TerminalHandleDrag{session.id,
                               *handle,
                               *handle == SelectionHandle::Start ? ends.end : ends.start,
                               PointPx{x - at->x, y - (at->row_top + at->height / 2)},
                               PointPx{x, y},
                               std::nullopt};
    // drag() drops a drag whose session is not the active one, so the pane has to get the focus
    // here.
    context_.focus_session(entry.path, leaf->active);
    context_.redraw(Redraw::now());
    return true;
  }
  return false;
}

bool TerminalHandles::drag(double x, double y) {
  if (!drag_) return false;
  // A position that is not finite is ignored and the drag stays; it could not be converted to a
  // row or column.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  TerminalHandleDrag& held = *drag_;
  Session& session = context_.active_session();
  if (session.id != held.session || !is_terminal(session)) {
    drag_.reset();
    return false;
  }
  held.finger = PointPx{x, y};
  // The grab offset is taken off again: a finger that took the bar at 100 from 104 and is now at
  // 150 puts the bar at 146.
  const double hx = x - held.grab.x;
  const double hy = y - held.grab.y;
  const render::GridLayout& pane = session.pane_layout;
  held.autoscroll = autoscroll_deadline(autoscroll_direction(pane, hy), held.autoscroll,
                                        base::clock_now(context_.clock()));
  // The row is counted from the viewport's current top, so the same finger position reaches
  // another row once the terminal has scrolled.
  const terminal::ScreenPoint moving =
      handle_cell(pane, viewport_top_row(*session.terminal), held.handle, hx, hy);
  session.selection.keyboard.reset();
  const bool changed =
      set_terminal_selection(selection_target(session), SelectionEnds{held.fixed, moving});
  if (changed) context_.redraw(Redraw::now());
  return changed;
}

bool TerminalHandles::autoscroll(base::Instant now) {
  if (!drag_ || !drag_->autoscroll) return false;
  SelectionAutoscroll& step = *drag_->autoscroll;
  if (now < step.due) return false;
  // The next step is a step from now, so a late tick never leaves a past deadline.
  step.due = now + SelectionAutoscroll::kStep;
  Session& session = context_.active_session();
  if (session.id != drag_->session || !is_terminal(session)) return false;
  const std::int64_t rows = step.direction == 1 ? -1 : 1;
  // When nothing scrolled, the end of the text is reached and the selection needs no update.
  if (scroll_terminal_by(selection_target(session), rows, false, true) == 0) return false;
  const PointPx finger = drag_->finger;
  // Replaying the finger extends the selection to the row just scrolled in, and renews or ends the
  // autoscroll.
  drag(finger.x, finger.y);
  context_.redraw(Redraw::now());
  return true;
}

std::optional<base::Instant> TerminalHandles::deadline() const {
  if (!drag_ || !drag_->autoscroll) return std::nullopt;
  return drag_->autoscroll->due;
}

bool TerminalHandles::finish() {
  // The drag is cleared before the selection is published, so a second call returns false and does
  // not publish again.
  if (!std::exchange(drag_, std::nullopt)) return false;
  set_primary_selection(clipboard_, context_.window_state().active_session());
  return true;
}

void TerminalHandles::draw(const Session& session, std::vector<render::ShapeVertex>& out) const {
  if (!context_.window_state().touch_mode || !is_terminal(session)) return;
  draw_selection_handles(out, session.terminal->selection(), session.pane_layout,
                         viewport_top_row(*session.terminal),
                         render::selection_handle_color(context_.palette()));
}

}  // namespace vexa::app
