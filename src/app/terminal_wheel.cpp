// The wheel's road: the dialog and the menu, the focus list's rows and an overflowing tab strip
// take it first where it is over them; then the pane under the pointer takes the focus, a page
// or the zoom keys take it, and what is left goes to the active terminal (terminal_wheel.h).
#include <algorithm>
#include <cmath>

#include "app/app.h"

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
  if (terminal_wheel_.report(wheel)) return true;
  return terminal_wheel_.scroll_viewport(wheel) || changed;
}

}  // namespace vexa::app
