#include "host/gesture_tracker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::host {
namespace {

using app::GestureKind;
using app::GesturePhase;
using app::GestureRecord;
using Records = GestureTracker::Records;

GestureRecord pan(GesturePhase phase, float dx = 0, float dy = 0) {
  return {GestureKind::Pan, phase, dx, dy, 0};
}
GestureRecord zoom(GesturePhase phase, double z = 0) { return {GestureKind::Zoom, phase, 0, 0, z}; }

TEST(GestureTrackerTest, OneFingerMakesNoGesture) {
  GestureTracker t;
  EXPECT_EQ(t.contact_down(1, {5, 5}), Records{});
  EXPECT_EQ(t.contact_moved(1, {9, 5}), Records{});
  EXPECT_EQ(t.contact_up(1, false), Records{});
}

TEST(GestureTrackerTest, TwoFingersPanAndZoomRelativeToTheLastRecord) {
  GestureTracker t;
  t.contact_down(1, {0, 0});
  EXPECT_EQ(t.contact_down(2, {20, 0}), (Records{pan(GesturePhase::Began), zoom(GesturePhase::Began)}));
  // The left contact moves 10 px right: the centroid moves 5, the spread halves.
  EXPECT_EQ(t.contact_moved(1, {10, 0}),
            (Records{pan(GesturePhase::Changed, 5, 0), zoom(GesturePhase::Changed, -0.5)}));
  // The same positions again: nothing changed, no record.
  EXPECT_EQ(t.contact_moved(1, {10, 0}), Records{});
  // A third finger re-bases without a record; lifting it too.
  EXPECT_EQ(t.contact_down(3, {100, 100}), Records{});
  EXPECT_EQ(t.contact_up(3, false), Records{});
  EXPECT_EQ(t.contact_up(2, false), (Records{pan(GesturePhase::Ended), zoom(GesturePhase::Ended)}));
}

TEST(GestureTrackerTest, SpreadHasAFloorOfOne) {
  GestureTracker t;
  t.contact_down(1, {50, 50});
  t.contact_down(2, {50, 50});
  EXPECT_EQ(t.contact_moved(2, {60, 50}),
            (Records{pan(GesturePhase::Changed, 5, 0), zoom(GesturePhase::Changed, 4.0)}));
}

TEST(GestureTrackerTest, CancelAndFocusLossCancelTheGesture) {
  GestureTracker t;
  t.contact_down(1, {0, 0});
  t.contact_down(2, {10, 0});
  EXPECT_EQ(t.contact_up(1, true), (Records{pan(GesturePhase::Cancelled), zoom(GesturePhase::Cancelled)}));
  t.contact_down(1, {0, 0});
  EXPECT_EQ(t.clear_contacts(), (Records{pan(GesturePhase::Cancelled), zoom(GesturePhase::Cancelled)}));
  EXPECT_EQ(t.contact_down(5, {1, 1}), Records{});  // the cleared contacts are gone
  // A move of an unknown contact counts as its arrival.
  EXPECT_EQ(t.contact_moved(6, {3, 3}), (Records{pan(GesturePhase::Began), zoom(GesturePhase::Began)}));
}

// A touchpad pinch reports its scale since it began; its records are the spread ratios a
// pinch on the screen gives, relative to the previous record.
TEST(GestureTrackerTest, ATouchpadPinchGivesTheSameZoomRecords) {
  GestureTracker t;
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Began, 1), Records{zoom(GesturePhase::Began)});
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, 1.5),
            Records{zoom(GesturePhase::Changed, 0.5)});
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, 3), Records{zoom(GesturePhase::Changed, 1)});
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, 3), Records{}) << "no change, no record";
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, std::nan("")), Records{});
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, 0), Records{});
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, 0.75),
            Records{zoom(GesturePhase::Changed, -0.75)})
      << "relative to the last good scale";
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Ended, 0.75), Records{zoom(GesturePhase::Ended)});
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Cancelled, 1), Records{}) << "nothing under way";
  // An update without its begin (the begin went elsewhere) starts the pinch from scale 1.
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Changed, 2),
            (Records{zoom(GesturePhase::Began), zoom(GesturePhase::Changed, 1)}));
  EXPECT_EQ(t.touchpad_pinch(GesturePhase::Cancelled, 2), Records{zoom(GesturePhase::Cancelled)});
}

}  // namespace
}  // namespace vexa::host
