// The wheel on a terminal pane (the focus list's rows and an overflowing tab strip take it
// first where it is over them): the pane under the pointer takes the focus; a program that
// tracks the mouse gets wheel reports, a full-screen program that set 1007 gets cursor keys,
// and otherwise the viewport scrolls through the scroll physics, with a short coast after.
#include <cmath>

#include "app/app.h"
#include "app/model/pane_selection.h"

namespace vexa::app {

namespace {

// Beyond any wheel or touchpad; keeps the arithmetic finite.
constexpr float kWheelLimit = 1e6f;

bool sane_wheel(WindowEvent::Wheel& wheel) {
  if (!std::isfinite(wheel.dx) || !std::isfinite(wheel.dy)) return false;
  wheel.dx = std::clamp(wheel.dx, -kWheelLimit, kWheelLimit);
  wheel.dy = std::clamp(wheel.dy, -kWheelLimit, kWheelLimit);
  return true;
}

}  // namespace

bool App::on_scroll(const WindowEvent::Wheel& event) {
  WindowEvent::Wheel wheel = event;
  if (!sane_wheel(wheel)) return false;
  // The dialog and the menu sit over every pane: none is focused under them.
  if (prompts_.shown() != nullptr || menu_.shown()) return scroll_at_cursor(wheel).value_or(false);
  if (const auto taken =
          focus_list_.wheel(wheel, window_state_.last_cursor_x, window_state_.last_cursor_y)) {
    return *taken;
  }
  if (const auto taken = scroll_tab_strip(wheel)) return *taken;
  bool changed = false;
  if (const auto hit = terminal_pane_at(window_state_.last_cursor_x, window_state_.last_cursor_y);
      hit && held_buttons_ == 0) {
    changed |= focus_session(hit->path, hit->index);
  }
  if (const auto taken = scroll_at_cursor(wheel)) return *taken || changed;
  if (wheel_zoom(wheel)) return true;
  if (terminal_wheel(wheel)) return true;
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session) || wheel.dy == 0) return changed;
  const ScrollInput input{wheel.unit == WheelUnit::Pixels, wheel.dy, false, wheel.phase,
                          session.pane_layout.cell_height, session.pane_layout.height};
  const double lines = feed_scroll_physics(scroll_physics_, input, base::clock_now(clock_));
  return scroll_active_terminal_lines(lines) == LineScroll::Scrolled || changed;
}

WheelMode App::wheel_mode() const {
  const Session& session = window_state_.active_session();
  if (!is_terminal(session) || (keys_.modifiers() & modifier::shift)) return WheelMode::None;
  const terminal::Terminal& terminal = *session.terminal;
  if (terminal.mouse_tracking()) return WheelMode::Report;
  if (terminal.alternate_screen_active() && terminal.alternate_scroll_mode()) {
    return WheelMode::CursorKeys;
  }
  return WheelMode::Viewport;
}

bool App::terminal_wheel(const WindowEvent::Wheel& wheel) {
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  const WheelMode mode = wheel_mode();
  if (mode == WheelMode::None) {
    wheel_.reset();
    session.terminal->reset_mouse_encoder();
    return false;
  }
  if (mode == WheelMode::Viewport) {
    wheel_.reset();
    return false;
  }
  const base::Instant now = base::clock_now(clock_);
  const bool continues = wheel.phase != static_cast<std::uint8_t>(GesturePhase::Began) && wheel_ &&
                         wheel_->path == window_state_.focused_path && wheel_->mode == mode &&
                         now - wheel_->at <= kWheelSequenceGap;
  if (!continues) wheel_ = WheelState{window_state_.focused_path, mode, now, 0, 0};
  wheel_->at = now;
  const render::GridLayout& pane = session.pane_layout;
  const WheelLines lines = take_wheel_lines(
      *wheel_, wheel, {pane.cell_width, pane.cell_height, pane.columns, pane.rows});
  reset_scroll_physics(scroll_physics_);
  bool sent = lines.up != 0 && report_wheel_to_terminal(lines.up);
  // Sideways notches only mean something as reports.
  if (mode == WheelMode::Report && lines.left != 0) {
    for (std::int32_t i = 0; i < std::abs(lines.left); ++i) {
      sent |= report_mouse_to_terminal(0, lines.left > 0 ? 5 : 6, window_state_.last_cursor_x,
                                       window_state_.last_cursor_y);
    }
  }
  return sent || lines.up != 0 || lines.left != 0 || wheel_->rest_y != 0 || wheel_->rest_x != 0;
}

LineScroll App::scroll_active_terminal_lines(double lines) {
  if (!std::isfinite(lines)) return LineScroll::Stop;
  ScrollPhysics& physics = scroll_physics_;
  Session& session = window_state_.active_session_mut();
  physics.line_remainder += lines;
  const double whole = std::trunc(physics.line_remainder);
  if (whole == 0) {
    if (lines == 0) return LineScroll::Nothing;
    if (!is_terminal(session)) return LineScroll::Pending;
    const auto bar = session.terminal->scrollbar();
    const bool room = bar && (lines < 0 ? bar->offset > 0 : bar->offset + bar->visible < bar->total);
    if (room) return LineScroll::Pending;
    physics.line_remainder = 0;
    return LineScroll::Stop;
  }
  physics.line_remainder -= whole;
  if (!is_terminal(session)) return LineScroll::Stop;
  const auto bar = session.terminal->scrollbar();
  const double total = bar ? double(bar->total) : 0.0;
  const auto rows = static_cast<std::int64_t>(std::clamp(whole, -total, total));
  const bool shown = has_selection(session) || pointer_.dragging();
  const std::int64_t moved = scroll_terminal_by(selection_target(session), rows, false, shown);
  if (moved == 0) {
    reset_scroll_physics(physics);
    return LineScroll::Stop;
  }
  if (moved != rows) physics.line_remainder = 0;
  if (pointer_.dragging()) pointer_.move(window_state_, base::clock_now(clock_));
  redraw_requested_ = true;
  return LineScroll::Scrolled;
}

bool App::step_scroll_coast(base::Instant now) {
  const ScrollStep step = step_scroll_physics(scroll_physics_, now);
  if (!step.moved) return false;
  return scroll_active_terminal_lines(step.lines) == LineScroll::Scrolled;
}

}  // namespace vexa::app
