// ScrollPhysics: the one kinetic model for wheel and two-finger scrolling of a terminal. Each
// input scrolls at once by a distance in lines and tunes a coast: once the input stops, the view
// keeps moving with a decaying velocity until it is slower than a stop speed. Distances are
// fractional lines; the App scrolls by whole lines and keeps the fraction in line_remainder.
#pragma once

#include <cstdint>
#include <optional>

#include "base/clock.h"

namespace vexa::app {

struct ScrollPhysics {
  std::optional<base::Instant> last_input;
  std::optional<base::Instant> input_at;  // the latest input: the coast starts from it
  std::optional<base::Instant> last_step;
  double smoothing = 0;
  double input_gain = 0;
  double coast_gain = 0;
  double decay = 0;       // velocity factor per 16 ms of coasting
  double stop_speed = 0;  // lines per second
  double max_speed = 0;
  base::Duration start_delay;
  // Inputs further apart give no velocity sample. Present while armed; absent when idle.
  std::optional<base::Duration> sample_window;
  double line_remainder = 0;
  double velocity = 0;  // lines per second, positive towards later lines
  bool coasting = false;
  bool start_at_once = false;
  std::uint8_t source = 2;  // 0 not a touch gesture, 1 a touch gesture, 2 no input
};

// One scroll input: wheel notches (positive away from the user) or a pixel distance (positive
// when the fingers move down).
struct ScrollInput {
  bool pixels = false;
  double amount = 0;
  bool touch = false;
  std::uint8_t phase = 1;  // 0 began, 1 changed, 2 ended, 3 cancelled
  std::uint32_t cell_height = 1;
  std::uint32_t pane_height = 0;
};

// The immediate distance in lines (positive towards later lines); retunes the coast.
double feed_scroll_physics(ScrollPhysics& physics, const ScrollInput& input, base::Instant now);

struct ScrollStep {
  bool moved = false;
  double lines = 0;
};
// One tick of the coast.
ScrollStep step_scroll_physics(ScrollPhysics& physics, base::Instant now);

void reset_scroll_physics(ScrollPhysics& physics);

// The scroll contact ended: an armed coast starts at the next step, without waiting.
bool release_scroll_physics(ScrollPhysics& physics, base::Instant now);

// When the tick should run the physics next; none while idle or too slow to coast.
std::optional<base::Instant> scroll_physics_deadline(const ScrollPhysics& physics);

}  // namespace vexa::app
