/*
 * Routes a wheel event either to the program or to the viewport. report() comes first: it picks
 * the mode, turns the movement into whole notches and sends them as mouse commands, and false from
 * it leaves the event to scroll_viewport(). That path and step_coast() both feed the scroll
 * physics and end in scroll_lines(), which moves whole lines and keeps the fraction. Each path
 * clears the state that would otherwise leak into the other.
 */
#include "app/terminal_view/terminal_wheel.h"
#include "app/model/app_command.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/model/key_event.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"

namespace vexa::app {

namespace {

// The mouse encoder's wheel buttons.
constexpr std::uint8_t kWheelUp = 3;
constexpr std::uint8_t kWheelDown = 4;

}  // namespace

WheelMode TerminalWheel::mode() const {
  const Session& session = context_.window_state().active_session();
  // Shift takes the wheel away from the program, whatever modes it has set.
  if (!is_terminal(session) || (keys_.modifiers() & modifier::shift)) return WheelMode::None;
  const terminal::Terminal& terminal = *session.terminal;
  // Mouse tracking is asked first, so a full-screen program that tracks the mouse gets reports,
  // not cursor keys. An alternate screen without alternate scroll mode falls through to Viewport.
  if (terminal.mouse_tracking()) return WheelMode::Report;
  if (terminal.alternate_screen_active() && terminal.alternate_scroll_mode()) {
    return WheelMode::CursorKeys;
  }
  return WheelMode::Viewport;
}

bool TerminalWheel::report(const WindowEvent::Wheel& wheel) {
  Session& session = context_.active_session();
  if (!is_terminal(session)) return false;
  const WheelMode how = mode();
  if (how == WheelMode::None) {
    wheel_.reset();
    session.terminal->reset_mouse_encoder();
    return false;
  }
  if (how == WheelMode::Viewport) {
    wheel_.reset();
    return false;
  }
  const WindowState& state = context_.window_state();
  const base::Instant now = base::clock_now(context_.clock());
  // A sequence goes on only in the same pane and mode, within the gap since its last event.
  // Otherwise the fractions start again from zero, so leftovers of one gesture cannot complete a
  // notch in another.
  const bool continues = wheel.phase != static_cast<std::uint8_t>(GesturePhase::Began) && wheel_ &&
                         wheel_->path == state.focused_path && wheel_->mode == how &&
                         now - wheel_->at <= kWheelSequenceGap;
  if (!continues) wheel_ = WheelState{state.focused_path, how, now, 0, 0};
  wheel_->at = now;
  const render::GridLayout& pane = session.pane_layout;
  const WheelLines lines = take_wheel_lines(
      *wheel_, wheel, {pane.cell_width, pane.cell_height, pane.columns, pane.rows});
  // Ends any coast under way, so the viewport does not keep moving while the program has the
  // wheel.
  reset_scroll_physics(physics_);
  bool sent = lines.up != 0 && report_wheel(lines.up);
  // Sideways notches only mean something as reports.
  if (how == WheelMode::Report && lines.left != 0) {
    for (std::int32_t i = 0; i < std::abs(lines.left); ++i) {
      sent |= report_mouse(0, lines.left > 0 ? 5 : 6, state.last_cursor_x, state.last_cursor_y);
    }
  }
  // A fraction of a notch also counts as taken; otherwise the viewport would scroll on the same
  // event that is being saved up for the program.
  return sent || lines.up != 0 || lines.left != 0 || wheel_->rest_y != 0 || wheel_->rest_x != 0;
}

bool TerminalWheel::report_mouse(std::uint8_t action, std::uint8_t button, double x, double y) {
  return commands_.send(AppCommand::ReportMouse{action, button, x, y});
}

bool TerminalWheel::report_wheel(std::int32_t notches) {
  bool sent = false;
  const std::uint8_t button = notches > 0 ? kWheelUp : kWheelDown;
  const WindowState& state = context_.window_state();
  // Widened to 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits.
  for (std::int64_t i = 0; i < std::abs(std::int64_t{notches}); ++i) {
    sent |= report_mouse(0, button, state.last_cursor_x, state.last_cursor_y);
  }
  return sent;
}

bool TerminalWheel::scroll_viewport(const WindowEvent::Wheel& wheel) {
  const Session& session = context_.active_session();
  if (!is_terminal(session) || wheel.dy == 0) return false;
  const ScrollInput input{wheel.unit == WheelUnit::Pixels,
                          wheel.dy,
                          false,
                          wheel.phase,
                          session.pane_layout.cell_height,
                          session.pane_layout.height};
  const double lines = feed_scroll_physics(physics_, input, base::clock_now(context_.clock()));
  return scroll_lines(lines) == LineScroll::Scrolled;
}

LineScroll TerminalWheel::scroll_lines(double lines) {
  if (!std::isfinite(lines)) return LineScroll::Stop;
  ScrollPhysics& physics = physics_;
  Session& session = context_.active_session();
  // With 0.4 lines kept and 0.8 arriving, the sum is 1.2: one line scrolls and 0.2 stays.
  // Truncation toward zero makes upward movement behave alike.
  physics.line_remainder += lines;
  const double whole = std::trunc(physics.line_remainder);
  if (whole == 0) {
    if (lines == 0) return LineScroll::Nothing;
    if (!is_terminal(session)) return LineScroll::Pending;
    const auto bar = session.terminal->scrollbar();
    // With 100 rows in total, 24 visible and an offset of 76, there is no room below, so a
    // downward fraction is dropped and the answer is Stop.
    const bool room =
        bar && (lines < 0 ? bar->offset > 0 : bar->offset + bar->visible < bar->total);
    if (room) return LineScroll::Pending;
    physics.line_remainder = 0;
    return LineScroll::Stop;
  }
  physics.line_remainder -= whole;
  if (!is_terminal(session)) return LineScroll::Stop;
  const auto bar = session.terminal->scrollbar();
  const double total = bar ? double(bar->total) : 0.0;
  // No scroll can exceed the total, and the clamp also keeps a huge value within range before the
  // cast to an integer.
  const auto rows = static_cast<std::int64_t>(std::clamp(whole, -total, total));
  const bool shown = has_selection(session) || pointer_.dragging();
  const std::int64_t moved = scroll_terminal_by(selection_target(session), rows, false, shown);
  if (moved == 0) {
    reset_scroll_physics(physics);
    return LineScroll::Stop;
  }
  // A shorter move than asked means an edge was reached, so the fraction left is dropped rather
  // than carried against it.
  if (moved != rows) physics.line_remainder = 0;
  // The text under a resting pointer has changed, so a drag is run again to extend its selection.
  if (pointer_.dragging())
    pointer_.move(context_.window_state(), base::clock_now(context_.clock()));
  context_.redraw(Redraw::noted());
  return LineScroll::Scrolled;
}

bool TerminalWheel::step_coast(base::Instant now) {
  const ScrollStep step = step_scroll_physics(physics_, now);
  if (!step.moved) return false;
  return scroll_lines(step.lines) == LineScroll::Scrolled;
}

void TerminalWheel::reset() {
  reset_scroll_physics(physics_);
  wheel_.reset();
}

}  // namespace vexa::app
