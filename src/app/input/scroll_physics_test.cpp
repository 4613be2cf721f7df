// The wheel's scroll physics: the immediate distance, the coast's start, decay and stop.
#include "app/input/scroll_physics.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using base::Duration;
using base::Instant;

ScrollInput notches(double amount, std::uint8_t phase = 1) {
  return {false, amount, false, phase, 16, 384};
}

// One notch away from the user with no input before: about 4.567 lines up, and a coast armed
// at the start delay.
TEST(ScrollPhysicsTest, OneNotchScrollsAndArmsACoast) {
  ScrollPhysics physics;
  const Instant t0{100, 0};
  EXPECT_NEAR(feed_scroll_physics(physics, notches(1), t0), -4.567, 0.001);
  ASSERT_TRUE(physics.sample_window.has_value());
  EXPECT_LT(physics.velocity, 0) << "the first input divides by the sample window";
  const auto due = scroll_physics_deadline(physics);
  ASSERT_TRUE(due.has_value());
  EXPECT_GT(*due, t0) << "a wheel's coast waits for the start delay";
  EXPECT_FALSE(step_scroll_physics(physics, t0).moved);
  EXPECT_FALSE(physics.coasting);
}

// The coast starts, moves the way the wheel went, slows, and leaves the record idle with the
// line fraction untouched; a step at the same instant moves nothing.
TEST(ScrollPhysicsTest, TheCoastDecaysToIdle) {
  ScrollPhysics physics;
  Instant now{100, 0};
  feed_scroll_physics(physics, notches(1, 2), now);  // an end phase: no start delay
  physics.line_remainder = 0.25;
  step_scroll_physics(physics, now);
  ASSERT_TRUE(physics.coasting);
  EXPECT_FALSE(step_scroll_physics(physics, now).moved);
  double total = 0;
  int steps = 0;
  while (physics.sample_window && steps < 1000) {
    now = now + Duration::from_millis(16);
    const ScrollStep step = step_scroll_physics(physics, now);
    ASSERT_TRUE(step.moved);
    total += step.lines;
    ++steps;
  }
  EXPECT_LT(total, -1.0);
  EXPECT_LT(steps, 100);
  EXPECT_DOUBLE_EQ(physics.line_remainder, 0.25);
  EXPECT_EQ(physics.source, 2);
  EXPECT_FALSE(scroll_physics_deadline(physics).has_value());
  EXPECT_FALSE(step_scroll_physics(physics, now).moved) << "idle stays idle";
}

// A later input outside the sample window pulls the average toward zero; one the other way
// replaces it; a slow pre-coast stop clears the fraction.
TEST(ScrollPhysicsTest, VelocitySamples) {
  ScrollPhysics physics;
  const Instant t0{100, 0};
  feed_scroll_physics(physics, notches(1), t0);
  const double first = physics.velocity;
  feed_scroll_physics(physics, notches(1), t0 + Duration::from_millis(500));
  EXPECT_NEAR(physics.velocity, first * (1 - physics.smoothing), 1e-9);
  feed_scroll_physics(physics, notches(-1), t0 + Duration::from_millis(520));
  EXPECT_GT(physics.velocity, 0);

  ScrollPhysics slow;
  feed_scroll_physics(slow, {true, 1, false, 1, 16, 384}, t0);  // one pixel
  slow.line_remainder = 0.5;
  step_scroll_physics(slow, t0 + Duration::from_millis(500));
  EXPECT_FALSE(slow.sample_window.has_value());
  EXPECT_EQ(slow.line_remainder, 0);
}

// Releasing the contact starts an armed coast without the delay; an idle record stays idle.
TEST(ScrollPhysicsTest, ReleaseStartsTheCoastAtOnce) {
  ScrollPhysics physics;
  EXPECT_FALSE(release_scroll_physics(physics, Instant{100, 0}));
  const Instant t0{100, 0};
  feed_scroll_physics(physics, notches(1), t0);
  const Instant later = t0 + Duration::from_millis(5);
  EXPECT_TRUE(release_scroll_physics(physics, later));
  EXPECT_EQ(scroll_physics_deadline(physics), later);
}

}  // namespace
}  // namespace vexa::app
