// The gesture helpers every finger-dragged list shares: a tracker that tells a drag from a tap
// by a threshold, and a window over the last 100 ms of movement whose velocity decides how far
// a released drag flings. Pure: the App owns the lists they move.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "base/clock.h"

namespace vexa::app {

struct VelocityWindow {
  static constexpr base::Duration kSpan = base::Duration::from_millis(100);

  struct Sample {
    base::Instant at;
    float position = 0.0f;  // the running total after this sample's movement
  };
  std::deque<Sample> samples;
  float total = 0.0f;

  // Adds a movement made at `at`; samples older than the span before it go.
  void push(float delta, base::Instant at);
};

// The distance in pixels a fling adds to a list's offset, from the window's velocity at `now`:
// none when the last movement is more than 80 ms old or the speed is 150 px/s or less.
[[nodiscard]] std::optional<float> sample_velocity(const VelocityWindow& window, base::Instant now);

struct DragGesture {
  enum class State : std::uint8_t { Dragging, Crossed, Below };
  struct Step {
    State state = State::Below;
    double dx = 0;  // since the previous point
    double dy = 0;
  };

  VelocityWindow velocity;
  double start_x = 0;
  double start_y = 0;
  double last_x = 0;
  double last_y = 0;
  double threshold = 0;
  bool dragging = false;

  DragGesture(double x, double y, double slop)
      : start_x(x), start_y(y), last_x(x), last_y(y), threshold(slop) {}

  // The pointer moved to (x, y): a drag starts once it is the threshold away from the start.
  Step track(double x, double y);
};

}  // namespace vexa::app
