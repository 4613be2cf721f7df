/*
 * Feeds hand-made records to PinchZoom at threshold 0, where the first Changed record already
 * engages and asks for a size.
 */
#include "app/input/pinch_zoom.h"

#include <gtest/gtest.h>

#include <limits>

namespace vexa::app {
namespace {

GestureRecord zoom(GesturePhase phase, double z = 0) { return {GestureKind::Zoom, phase, 0, 0, z}; }

// Steps too small to take add up; a taken size, an end or a new pinch spends what is pending.
TEST(PinchZoom, PendingRatiosAddUpUntilASizeIsTaken) {
  PinchZoom pinch;
  EXPECT_EQ(pinch.feed(zoom(GesturePhase::Began), 16.0f, 0.0), std::nullopt);
  EXPECT_FLOAT_EQ(*pinch.feed(zoom(GesturePhase::Changed, 0.25), 16.0f, 0.0), 20.0f);
  // The current size is still 16 because none was taken, so the pending 1.5 applies to it as a
  // whole.
  EXPECT_FLOAT_EQ(*pinch.feed(zoom(GesturePhase::Changed, 0.2), 16.0f, 0.0), 24.0f) << "1.25 x 1.2";
  pinch.settle();
  // After settle() this record counts alone: 24 x 0.5 = 12.
  EXPECT_FLOAT_EQ(*pinch.feed(zoom(GesturePhase::Changed, -0.5), 24.0f, 0.0), 12.0f);
  EXPECT_EQ(pinch.feed(zoom(GesturePhase::Ended), 24.0f, 0.0), std::nullopt);
  // Without the reset at Ended, the earlier 0.5 would still be pending and give 24 x 0.5 x 1.5 =
  // 18.
  EXPECT_FLOAT_EQ(*pinch.feed(zoom(GesturePhase::Changed, 0.5), 24.0f, 0.0), 36.0f)
      << "the end spent it";
}

TEST(PinchZoom, PansAndBrokenRatiosAskForNothing) {
  PinchZoom pinch;
  // The changes -1 and -2 make the ratios 0 and -1, both refused before they can reach the pending
  // product.
  for (const GestureRecord& r :
       {GestureRecord{GestureKind::Pan, GesturePhase::Changed, 3, 4, 0},
        zoom(GesturePhase::Changed, -1.0), zoom(GesturePhase::Changed, -2.0),
        zoom(GesturePhase::Changed, std::numeric_limits<double>::quiet_NaN()),
        zoom(GesturePhase::Changed, std::numeric_limits<double>::infinity())}) {
    EXPECT_EQ(pinch.feed(r, 16.0f, 0.0), std::nullopt);
  }
  EXPECT_FLOAT_EQ(*pinch.feed(zoom(GesturePhase::Changed, 0.5), 16.0f, 0.0), 24.0f)
      << "nothing was pending";
}

}  // namespace
}  // namespace vexa::app
