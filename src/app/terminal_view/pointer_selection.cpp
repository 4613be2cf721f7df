/*
 * Passes the pointer's press, moves, release and timed autoscroll to the terminal's gesture calls
 * and makes the selections they return the session's own. A press records the drag and captures
 * the pointer; moves and autoscroll ticks work only while that drag still fits the active session,
 * and release or cancel ends it. The autoscroll deadline is shared: a move arms or clears it, a
 * tick arms it again. A selection made here forgets the stored keyboard range, so the selection
 * keys start from the new ends.
 */
#include "app/terminal_view/pointer_selection.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "terminal/terminal.h"

namespace vexa::app {

namespace {

// The toolkits' usual double-click time.

bool selectable(const Session& session, bool bypass_program) {
  // A program that tracks the mouse gets the pointer to itself unless the caller bypasses it.
  return is_terminal(session) && (bypass_program || !session.terminal->mouse_tracking());
}

terminal::GestureGeometry gesture_geometry(const render::GridLayout& pane) {
  // The last value is the grid's lower edge within the pane: 4 px of padding and 24 rows of 20 px
  // give 484. The cell width is never passed as zero.
  return {base::ColCount(pane.columns), std::max<std::uint32_t>(pane.cell_width, 1),
          pane.pad_left, pane.pad_top + std::uint32_t{pane.rows} * pane.cell_height};
}

terminal::ScreenPoint screen_point(const terminal::Terminal& terminal, std::uint16_t row,
                                   std::uint16_t column) {
  // Turns a row of the view into one of the whole buffer: row 3 under a top row of 100 is 103.
  return {base::Row(viewport_top_row(terminal) + row), base::Col(column)};
}

// The state's last cursor position as the engine's gesture takes it: the nearest screen point,
// the position in the pane and the pane's geometry.
struct GesturePointer {
  terminal::ScreenPoint point;
  float x = 0;
  float y = 0;
  terminal::GestureGeometry geometry;
};

GesturePointer gesture_pointer(const Session& session, const WindowState& state) {
  const render::GridLayout& pane = session.pane_layout;
  // The nearest cell, so a drag past the pane's edges keeps selecting.
  const auto [row, column] = pane_nearest_cell(pane, state.last_cursor_x, state.last_cursor_y);
  // Unlike the cell, the position isn't held inside the pane: left of or above it the coordinates
  // are negative.
  return {screen_point(*session.terminal, row, column),
          static_cast<float>(state.last_cursor_x - pane.x),
          static_cast<float>(state.last_cursor_y - pane.y), gesture_geometry(pane)};
}

std::optional<SelectionEnds> ends_of(const std::optional<terminal::Selection>& selection) {
  if (!selection) return std::nullopt;
  return SelectionEnds{selection->start, selection->end};
}

}  // namespace

PointerPress PointerSelection::press(WindowState& state,
                                     std::pair<std::uint16_t, std::uint16_t> cell, double x,
                                     double y, base::Duration since_start, WindowHandle& window,
                                     bool bypass_program) {
  Session& session = state.active_session_mut();
  if (!selectable(session, bypass_program)) return {};
  // The old selection goes first, and its removal alone already counts as a change.
  PointerPress out{true, clear_terminal_selection(selection_target(session), false)};
  const render::GridLayout& pane = session.pane_layout;
  const std::uint32_t clicked_row = viewport_top_row(*session.terminal) + cell.first;
  const terminal::GesturePress press = session.terminal->gesture_press(
      {base::Row(clicked_row), base::Col(cell.second)}, static_cast<float>(x - pane.x),
      static_cast<float>(y - pane.y), static_cast<float>(pane.cell_width), double_click_time_,
      std::chrono::seconds(since_start.seconds) + std::chrono::nanoseconds(since_start.nanos));
  const bool made = press.selection.has_value();
  if (made) {
    session.selection.keyboard.reset();
    out.changed |= set_terminal_selection(selection_target(session), ends_of(press.selection));
  }
  // Kept even when the press selected nothing, since a later move may begin a selection. The
  // bypass is stored so that the whole drag is judged like its press.
  drag_ = Drag{session.id, made, bypass_program};
  // A second press during a drag doesn't capture again, so one release is enough to let go.
  if (!captured_) {
    window.set_capture(true);
    captured_ = true;
  }
  return out;
}

bool PointerSelection::move(WindowState& state, base::Instant now) {
  Session* session = drag_session(state);
  if (session == nullptr) return false;
  const GesturePointer at = gesture_pointer(*session, state);
  const auto drag =
      session->terminal->gesture_drag(at.point.row, at.point.column, at.x, at.y, at.geometry);
  if (!drag) return false;
  // Handled before the test for a change, so a pointer resting past the edge still scrolls. A
  // deadline already set is left alone; otherwise steady movement would keep pushing the tick
  // away.
  if (drag->autoscroll == 0) {
    autoscroll_at_.reset();
  } else if (!autoscroll_at_) {
    autoscroll_at_ = now + kAutoscrollStep;
  }
  if (!drag->changed) return false;
  session->selection.keyboard.reset();
  return set_terminal_selection(selection_target(*session), ends_of(drag->selection));
}

PointerRelease PointerSelection::release(WindowState& state, WindowHandle& window) {
  // Capture and deadline are dropped before the session is looked up, so they end even if the
  // drag's session is no longer active.
  if (captured_) {
    window.set_capture(false);
    captured_ = false;
  }
  autoscroll_at_.reset();
  // Must come before the exchange, because drag_session reads drag_. A session found here also
  // means that the drag taken below has a value.
  Session* session = drag_session(state);
  const std::optional<Drag> drag = std::exchange(drag_, std::nullopt);
  if (session == nullptr) return {};
  std::optional<terminal::ScreenPoint> point;
  // Here the cell must really lie under the pointer; outside the pane the release is reported
  // without a point, where moves use the nearest cell.
  if (const auto cell =
          pane_cell_at(session->pane_layout, state.last_cursor_x, state.last_cursor_y)) {
    point = screen_point(*session->terminal, cell->first, cell->second);
  }
  const terminal::GestureRelease release = session->terminal->gesture_release(point);
  PointerRelease out;
  if (release.selection) {
    session->selection.keyboard.reset();
    out.changed =
        set_terminal_selection(selection_target(*session), ends_of(release.selection));
  }
  if (release.dragged) session->terminal->gesture_reset();
  // A drag, or a press that selected by itself, asks for a copy. A plain click leaves nothing
  // selected.
  if (release.dragged || drag->press_selected) {
    out.copy = true;
  } else {
    out.changed |= clear_terminal_selection(selection_target(*session), false);
  }
  return out;
}

bool PointerSelection::cancel(WindowState& state, WindowHandle& window) {
  if (captured_) {
    window.set_capture(false);
    captured_ = false;
  }
  autoscroll_at_.reset();
  if (!drag_) return false;
  // The gesture is reset only if its session is still the usable one, but the drag is forgotten
  // either way. What was selected so far stays.
  if (Session* session = drag_session(state)) session->terminal->gesture_reset();
  drag_.reset();
  return true;
}

bool PointerSelection::autoscroll(WindowState& state, base::Instant now) {
  if (!autoscroll_at_ || now < *autoscroll_at_) return false;
  // Cleared up front, so each early return below stops the scrolling. The next tick counts from
  // now and not from the old deadline, so a late tick isn't followed by a burst.
  autoscroll_at_.reset();
  Session* session = drag_session(state);
  if (session == nullptr) return false;
  const GesturePointer at = gesture_pointer(*session, state);
  const auto drag = session->terminal->gesture_autoscroll_tick(at.point.row, at.point.column,
                                                               at.x, at.y, at.geometry);
  if (!drag) return false;
  if (drag->autoscroll != 0) autoscroll_at_ = now + kAutoscrollStep;
  session->selection.keyboard.reset();
  set_terminal_selection(selection_target(*session), ends_of(drag->selection));
  // Marked whatever the selection call reports, because a tick may move the view as well.
  session->dirty |= dirty::content | dirty::scrollbar | dirty::selection;
  return true;
}

Session* PointerSelection::drag_session(WindowState& state) const {
  if (!drag_) return nullptr;
  Session& session = state.active_session_mut();
  // Tested anew on each call: switching sessions, or a program starting to track the mouse,
  // suspends a drag that didn't bypass it.
  if (session.id != drag_->session || !selectable(session, drag_->bypass_program)) return nullptr;
  return &session;
}

}  // namespace vexa::app
