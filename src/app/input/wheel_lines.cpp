#include "app/input/wheel_lines.h"

#include <algorithm>
#include <cmath>

namespace vexa::app {

namespace {

// The whole part of rest + amount within ±limit; the fraction stays in rest. Past the limit
// the rest is dropped, so a huge turn does not keep scrolling on later events.
std::int32_t take(double& rest, double amount, std::uint16_t limit) {
  if (!std::isfinite(amount)) return 0;
  const double total = rest + amount;
  const double whole = std::trunc(total);
  const double bound = std::max<double>(limit, 1);
  if (std::abs(whole) > bound) {
    rest = 0;
    return static_cast<std::int32_t>(std::copysign(bound, whole));
  }
  rest = total - whole;
  return static_cast<std::int32_t>(whole);
}

}  // namespace

WheelLines take_wheel_lines(WheelState& state, const WindowEvent::Wheel& wheel,
                            const WheelGrid& grid) {
  const bool pixels = wheel.unit == WheelUnit::Pixels;
  const double dy = pixels ? wheel.dy / double(std::max<std::uint32_t>(grid.cell_height, 1)) : wheel.dy;
  const double dx = pixels ? wheel.dx / double(std::max<std::uint32_t>(grid.cell_width, 1)) : wheel.dx;
  WheelLines lines{take(state.rest_y, dy, grid.rows), take(state.rest_x, dx, grid.columns)};
  if (wheel.phase >= static_cast<std::uint8_t>(GesturePhase::Ended)) {
    state.rest_y = 0;
    state.rest_x = 0;
  }
  return lines;
}

}  // namespace vexa::app
