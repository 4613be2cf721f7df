// Mouse selection in terminal panes: a left press in a pane focuses its dock and starts the
// engine's selection gesture (a repeated click selects a word, then a line), moves extend it,
// and the release ends it: a drag or a repeated click copies the selection, a plain click
// clears it. Held past the pane's top or bottom, the drag scrolls the text in row by row. While a program tracks the mouse the pointer is its, and nothing is selected.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.h"
#include "app/pane_selection.h"

namespace vexa::app {

namespace {

// The toolkits' usual double-click time.
constexpr std::chrono::milliseconds kDoubleClickTime{500};
// Each step sets the next deadline this far after the time it ran, so a late step delays the ones
// behind it and does not set off a burst to catch up.
constexpr base::Duration kAutoscrollStep = base::Duration::from_millis(16);

// Asked again on every move, release and autoscroll step, not just on the press, because the
// program in the pane can turn mouse tracking on while a drag is under way. The null check comes
// before the call through the pointer.
bool selectable(const Session& session) {
  return session.kind == kTerminalSessionKind && session.terminal != nullptr &&
         !session.terminal->mouse_tracking();
}

// The grid cell nearest to a point, so a drag past the pane's edges keeps selecting.
std::pair<std::uint16_t, std::uint16_t> nearest_cell(const render::GridLayout& pane, double x,
                                                     double y) {
  // With 24 rows of 20 pixels, an offset of -10 floors to -1 and becomes row 0, and 500 floors to
  // 25 and becomes row 23. The zero check prevents a division by zero, and a count of 0 would give
  // std::clamp an upper bound of -1, below its lower one.
  const auto clamp_index = [](double offset, std::uint32_t size, std::uint16_t count) {
    if (size == 0 || count == 0) return std::uint16_t{0};
    const double index = std::floor(offset / size);
    return static_cast<std::uint16_t>(std::clamp(index, 0.0, double(count - 1)));
  };
  const double left = double(pane.x) + pane.pad_left;
  const double top = double(pane.y) + pane.pad_top;
  return {clamp_index(y - top, pane.cell_height, pane.rows),
          clamp_index(x - left, pane.cell_width, pane.columns)};
}

// The last value is the bottom edge of the cell grid, counted from the pane's top: 24 rows of 20
// pixels under a padding of 4 give 484. The cell width is kept at 1 or more.
terminal::GestureGeometry gesture_geometry(const render::GridLayout& pane) {
  return {pane.columns, std::max<std::uint32_t>(pane.cell_width, 1), pane.pad_left,
          pane.pad_top + std::uint32_t{pane.rows} * pane.cell_height};
}

// Turns a row of the viewport into a row of the whole screen by adding the viewport's top row: row
// 3 with the top at 100 is 103. The point therefore stays on its text when the viewport scrolls.
terminal::ScreenPoint screen_point(const terminal::Terminal& terminal, std::uint16_t row,
                                   std::uint16_t column) {
  return {viewport_top_row(terminal) + row, column};
}

std::optional<SelectionEnds> ends_of(const std::optional<terminal::Selection>& selection) {
  if (!selection) return std::nullopt;
  return SelectionEnds{selection->start, selection->end};
}

}  // namespace

// The position is stored before anything is dispatched, because moves, the release and the
// autoscroll steps read it from the window state. The release is handled ahead of the position
// check, so one that arrives without a position still ends the drag and lets go of the pointer.
bool App::on_pointer(const PointerEvent& pointer) {
  if (pointer.source.device != PointerDevice::Mouse) return false;
  if (pointer.position) {
    window_state_.last_cursor_x = pointer.position->x;
    window_state_.last_cursor_y = pointer.position->y;
  }
  if (pointer.kind == PointerKind::Moved) return extend_pointer_selection();
  if (pointer.kind != PointerKind::LeftButton) return false;
  if (pointer.released) return finish_pointer_selection();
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
    bool changed = focus_session(dock, at);
    // Fetched again after the focus change, so that the session pressed is the one the later calls
    // see as active.
    Session& session = window_state_.active_session_mut();
    if (!selectable(session)) return changed;
    // The old selection goes before the gesture starts, so a press that selects nothing leaves the
    // session with none.
    changed |= clear_terminal_selection(active_selection_target(), false);
    const render::GridLayout& pane = session.pane_layout;
    const std::uint32_t clicked_row = viewport_top_row(*session.terminal) + cell->first;
    const auto elapsed = clock_elapsed(clock_);
    const terminal::GesturePress press = session.terminal->gesture_press(
        {clicked_row, cell->second}, static_cast<float>(x - pane.x),
        static_cast<float>(y - pane.y), static_cast<float>(pane.cell_width),
        kDoubleClickTime,
        std::chrono::seconds(elapsed.seconds) + std::chrono::nanoseconds(elapsed.nanos));
    // A press that selects at once is a repeated click. The drag remembers this, because the
    // release then copies even if the pointer never moved.
    const bool made = press.selection.has_value();
    if (made) {
      session.selection.keyboard.reset();
      changed |= set_terminal_selection(active_selection_target(), ends_of(press.selection));
    }
    selection_drag_ = SelectionDrag{session.id, made};
    if (!pointer_captured_) {
      window_->set_capture(true);
      pointer_captured_ = true;
    }
    redraw_requested_ = true;
    return changed;
  }
  return false;
}

// Works only while the session the press landed in is still the active one. The cell is clamped to
// the grid, but the gesture also gets the unclamped offsets, which still tell that the pointer is
// past an edge.
bool App::extend_pointer_selection() {
  if (!selection_drag_) return false;
  Session& session = window_state_.active_session_mut();
  if (session.id != selection_drag_->session || !selectable(session)) return false;
  const render::GridLayout& pane = session.pane_layout;
  const double x = window_state_.last_cursor_x;
  const double y = window_state_.last_cursor_y;
  const auto [row, column] = nearest_cell(pane, x, y);
  const terminal::ScreenPoint point = screen_point(*session.terminal, row, column);
  const auto drag = session.terminal->gesture_drag(point.row, point.column,
                                                   static_cast<float>(x - pane.x),
                                                   static_cast<float>(y - pane.y),
                                                   gesture_geometry(pane));
  if (!drag) return false;
  if (drag->autoscroll == 0) {
    // Back inside the pane, the pending step is dropped.
    selection_autoscroll_at_.reset();
  } else if (!selection_autoscroll_at_) {
    // Armed only when no step is pending. If every move set it anew, a pointer that keeps moving
    // outside the pane would push the step ahead of itself and the text would not scroll.
    selection_autoscroll_at_ = base::clock_now(clock_) + kAutoscrollStep;
  }
  // Checked after the deadline is updated, since a move that leaves the selection as it was can
  // still start or stop the scrolling.
  if (!drag->changed) return false;
  session.selection.keyboard.reset();
  const bool changed = set_terminal_selection(active_selection_target(), ends_of(drag->selection));
  if (changed) redraw_requested_ = true;
  return changed;
}

// The capture, the deadline and the drag are all given up before the first early return, so they
// end even when another session has become active or the program now tracks the mouse.
bool App::finish_pointer_selection() {
  if (pointer_captured_) {
    window_->set_capture(false);
    pointer_captured_ = false;
  }
  selection_autoscroll_at_.reset();
  const std::optional<SelectionDrag> drag = std::exchange(selection_drag_, std::nullopt);
  if (!drag) return false;
  Session& session = window_state_.active_session_mut();
  if (session.id != drag->session || !selectable(session)) return false;
  const render::GridLayout& pane = session.pane_layout;
  // Stays empty when the pointer is let go outside the cells; unlike a move, the release is not
  // pulled to the nearest one.
  std::optional<terminal::ScreenPoint> point;
  if (const auto cell =
          pane_cell_at(pane, window_state_.last_cursor_x, window_state_.last_cursor_y)) {
    point = screen_point(*session.terminal, cell->first, cell->second);
  }
  const terminal::GestureRelease release = session.terminal->gesture_release(point);
  bool changed = false;
  if (release.selection) {
    session.selection.keyboard.reset();
    changed = set_terminal_selection(active_selection_target(), ends_of(release.selection));
  }
  // Only a drag resets the gesture. After a plain click its state is kept, as a second press
  // within kDoubleClickTime needs it to count as a double click.
  if (release.dragged) session.terminal->gesture_reset();
  if (release.dragged || drag->press_selected) {
    copy_terminal_selection();
  } else {
    changed |= clear_terminal_selection(active_selection_target(), false);
  }
  if (changed) redraw_requested_ = true;
  return changed;
}

void App::autoscroll_pointer_selection(base::Instant now) {
  if (!selection_autoscroll_at_ || now < *selection_autoscroll_at_) return;
  // Cleared before the checks, so a drag that has ended or lost its session leaves no deadline
  // behind. Only a step that still reports scrolling sets the next one.
  selection_autoscroll_at_.reset();
  if (!selection_drag_) return;
  Session& session = window_state_.active_session_mut();
  if (session.id != selection_drag_->session || !selectable(session)) return;
  const render::GridLayout& pane = session.pane_layout;
  const double x = window_state_.last_cursor_x;
  const double y = window_state_.last_cursor_y;
  const auto [row, column] = nearest_cell(pane, x, y);
  const terminal::ScreenPoint point = screen_point(*session.terminal, row, column);
  const auto drag = session.terminal->gesture_autoscroll_tick(
      point.row, point.column, static_cast<float>(x - pane.x), static_cast<float>(y - pane.y),
      gesture_geometry(pane));
  if (!drag) return;
  if (drag->autoscroll != 0) selection_autoscroll_at_ = now + kAutoscrollStep;
  session.selection.keyboard.reset();
  set_terminal_selection(active_selection_target(), ends_of(drag->selection));
  // Marked whether or not the selection changed, because the step moves the viewport and with it
  // the text and the scrollbar.
  session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
  redraw_requested_ = true;
  window_->request_redraw();
}

}  // namespace vexa::app
