// The drag threshold and the fling velocity.
#include "app/dock/drag_gesture.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;

Instant at_ms(std::uint64_t ms) { return Instant{100, 0} + Duration::from_millis(ms); }

// Moves of `step` px every 10 ms from 0 to `until` ms, the last one at `until`.
VelocityWindow steady(float step, std::uint64_t until) {
  VelocityWindow window;
  for (std::uint64_t t = 0; t <= until; t += 10) window.push(step, at_ms(t));
  return window;
}

TEST(DragGestureTest, FlingDistances) {
  struct Case {
    const char* name;
    VelocityWindow window;
    std::uint64_t lift_ms;
    std::optional<float> fling;
  };
  const Case cases[] = {
      // 600 px over the last 100 ms is 6000 px/s, at the cap: 6000 x 0.35.
      {"fast", steady(60.0f, 200), 210, 2100.0f},
      {"faster is capped", steady(200.0f, 200), 210, 2100.0f},
      {"upward", steady(-10.0f, 200), 205, -350.0f},
      {"rested 81 ms", steady(60.0f, 200), 281, std::nullopt},
      {"rested 80 ms", steady(60.0f, 200), 280, 2100.0f},
      // 1.5 px per 10 ms is 150 px/s: not more than the floor.
      {"slow", steady(1.5f, 200), 200, std::nullopt},
      {"no samples", VelocityWindow{}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<float> fling = sample_velocity(c.window, at_ms(c.lift_ms));
    ASSERT_EQ(fling.has_value(), c.fling.has_value()) << c.name;
    if (fling) {
      EXPECT_NEAR(*fling, *c.fling, 0.5f) << c.name;
    }
  }
}

// The window keeps 100 ms: a sample exactly that old stays, an older one goes; one sample alone
// divides by 16 ms.
TEST(DragGestureTest, TheWindowKeepsTheLast100Ms) {
  VelocityWindow window;
  window.push(5.0f, at_ms(0));
  window.push(5.0f, at_ms(100));
  EXPECT_EQ(window.samples.size(), 2u);
  window.push(5.0f, at_ms(101));
  EXPECT_EQ(window.samples.size(), 2u);
  EXPECT_FLOAT_EQ(window.samples.front().position, 10.0f);
  VelocityWindow one;
  one.push(16.0f, at_ms(0));
  EXPECT_FALSE(sample_velocity(one, at_ms(0)).has_value()) << "one sample has no span";
}

TEST(DragGestureTest, TheThresholdTellsADragFromATap) {
  DragGesture drag(100, 100, 10);
  EXPECT_EQ(drag.track(106, 107).state, DragGesture::State::Below) << "9.2 px";
  const DragGesture::Step crossed = drag.track(106, 108);
  EXPECT_EQ(crossed.state, DragGesture::State::Crossed) << "10 px";
  EXPECT_EQ(crossed.dy, 1);
  const DragGesture::Step later = drag.track(100, 100);
  EXPECT_EQ(later.state, DragGesture::State::Dragging) << "back at the start still drags";
  EXPECT_EQ(later.dx, -6);
  EXPECT_EQ(later.dy, -8);
}

}  // namespace
}  // namespace vexa::app
