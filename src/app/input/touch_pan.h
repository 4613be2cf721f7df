// The primary finger in touch mode while it is down: a tap, a drag that scrolls, or a long
// press.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/window_event.h"
#include "base/clock.h"

namespace vexa::app {

// A finger moved this far (client pixels) drags; less keeps a tap.
inline constexpr double kTouchSlop = 10.0;
// A finger held still this long presses long.
inline constexpr base::Duration kLongPressDelay = base::Duration::from_millis(400);

struct TouchPan {
  std::uint64_t id = 0;
  PointPx start;
  PointPx last;
  bool down = false;
  bool dragging = false;
  std::optional<base::Instant> long_press_at;
  // The long press acted: the release taps nothing.
  bool consumed = false;
  // The long press started a tab drag: the finger goes the mouse's road until it lifts.
  bool handed_on = false;
};

}  // namespace vexa::app
