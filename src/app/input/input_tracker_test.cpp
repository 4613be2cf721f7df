// The input tracker: what pointer, wheel and focus events become as samples.
#include "app/input/input_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexa::app {
namespace {

PointerEvent mouse(PointerKind kind, std::optional<PointPx> at, bool released = false) {
  return PointerEvent{at, {}, kind, released, true};
}

PointerEvent touch(std::uint64_t id, PointerKind kind, PointPx at, bool released = false) {
  return PointerEvent{at, {PointerDevice::Touch, id}, kind, released, false};
}

const PointerSample::Pointer& pointer_of(const PointerSample& sample) {
  return std::get<PointerSample::Pointer>(sample.value);
}

class InputTrackerTest : public ::testing::Test {
 protected:
  std::vector<PointerSample> feed(const WindowEvent& event) {
    std::vector<PointerSample> out;
    tracker_.dispatch(event, out);
    return out;
  }
  InputTracker tracker_;
};

// Positions that are not finite make no sample; the rest are clamped far outside any screen.
TEST_F(InputTrackerTest, BadCoordinatesAreDroppedOrClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const PointPx at : {PointPx{nan, 1}, PointPx{1, inf}, PointPx{-inf, -inf}}) {
    EXPECT_TRUE(feed(mouse(PointerKind::Moved, at)).empty());
    EXPECT_TRUE(feed(mouse(PointerKind::LeftButton, at)).empty());
  }
  const auto samples = feed(mouse(PointerKind::Moved, PointPx{1e30, -1e30}));
  ASSERT_EQ(samples.size(), 1u);
  const double limit = InputTracker::kCoordinateLimit;
  EXPECT_EQ(pointer_of(samples[0]).position, (PointPx{limit, -limit}));
}

// A wheel turn carries the mouse's last position; a leave without a position reports the last
// one, and the wheel after it has none.
TEST_F(InputTrackerTest, TheWheelAndTheLeaveCarryTheLastPosition) {
  feed(mouse(PointerKind::Moved, PointPx{10, 20}));
  auto samples = feed(WindowEvent::Wheel{WheelUnit::Steps, 0, 1});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(std::get<PointerSample::Wheel>(samples[0].value).position, (PointPx{10, 20}));
  samples = feed(mouse(PointerKind::LeftWindow, std::nullopt));
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(pointer_of(samples[0]).action, PointerAction::Left);
  EXPECT_EQ(pointer_of(samples[0]).position, (PointPx{10, 20}));
  samples = feed(WindowEvent::Wheel{WheelUnit::Steps, 0, 1});
  EXPECT_FALSE(std::get<PointerSample::Wheel>(samples[0].value).position.has_value());
}

// Focus loss ends every pointer: held ones as Cancelled, the others as Left, and nothing is
// tracked afterwards.
TEST_F(InputTrackerTest, FocusLossEndsEveryPointer) {
  feed(mouse(PointerKind::LeftButton, PointPx{1, 1}));
  feed(touch(7, PointerKind::Entered, {5, 5}));
  auto samples = feed(WindowEvent::Focused{false});
  ASSERT_EQ(samples.size(), 2u);
  int cancelled = 0, left = 0;
  for (const auto& sample : samples) {
    (pointer_of(sample).action == PointerAction::Cancelled ? cancelled : left)++;
  }
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(tracker_.touch_count(), 0u);
  EXPECT_FALSE(tracker_.mouse_position().has_value());
  EXPECT_TRUE(feed(WindowEvent::Focused{false}).empty());
}

// Ten fingers, then ids used again and huge ids, all come and go; a finger that leaves while
// pressed is a cancel, and the table shrinks once they are gone.
TEST_F(InputTrackerTest, ManyFingersAndReusedIdsStayInRange) {
  for (int round = 0; round < 3; ++round) {
    for (std::uint64_t id : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull, 7ull, 8ull, 9ull, ~0ull}) {
      feed(touch(id, PointerKind::Entered, {double(id % 100), 1}));
      feed(touch(id, PointerKind::LeftButton, {double(id % 100), 1}));
    }
    EXPECT_EQ(tracker_.touch_count(), 10u);
    for (std::uint64_t id : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull, 7ull, 8ull, 9ull, ~0ull}) {
      const auto samples = feed(touch(id, PointerKind::LeftWindow, {1, 1}));
      ASSERT_EQ(samples.size(), 1u);
      EXPECT_EQ(pointer_of(samples[0]).action, PointerAction::Cancelled);
    }
    EXPECT_EQ(tracker_.touch_count(), 0u);
  }
  EXPECT_LE(tracker_.bucket_room(), 16u);
}

}  // namespace
}  // namespace vexa::app
