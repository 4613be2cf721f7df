// Whole lines out of wheel events: notches, pixel fractions, the bound and the end phase.
#include "app/input/wheel_lines.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

// Cells are 8 wide and 16 high on 80 columns and 24 rows, so vertical pixels divide by 16 and
// sideways pixels by 8.
constexpr WheelGrid kGrid{8, 16, 80, 24};

struct Case {
  const char* name;
  std::vector<WindowEvent::Wheel> events;
  WheelLines last;  // from the last event
  double rest_y;
};

TEST(WheelLinesTest, LinesFractionsAndBounds) {
  using W = WindowEvent::Wheel;
  // The default phase 1 keeps the fraction; the end case passes 2 to have it cleared.
  const auto pixels = [](float dy, float dx = 0, std::uint8_t phase = 1) {
    return W{WheelUnit::Pixels, dx, dy, phase};
  };
  // 10 pixels are 10/16 = 0.625 of a line; two such events make 1.25, so one line goes out and
  // 0.25 stays.
  const Case cases[] = {
      {"notches count as lines", {W{WheelUnit::Steps, 0, 3}}, {3, 0}, 0},
      {"a fraction waits", {pixels(10)}, {0, 0}, 0.625},
      {"fractions add up", {pixels(10), pixels(10)}, {1, 0}, 0.25},
      {"toward zero downwards", {pixels(-20)}, {-1, 0}, -0.25},
      {"sideways by the cell width", {pixels(0, 20)}, {0, 2}, 0},
      {"an end leaves no fraction", {pixels(20, 0, 2)}, {1, 0}, 0},
      {"bounded by the rows", {pixels(1e9f)}, {24, 0}, 0},
      {"bounded by the columns", {W{WheelUnit::Steps, -1e9f, 0}}, {0, -80}, 0},
  };
  for (const Case& c : cases) {
    // Each case starts with no fraction, and only its own events share the state.
    WheelState state;
    WheelLines lines;
    for (const W& event : c.events) lines = take_wheel_lines(state, event, kGrid);
    EXPECT_EQ(lines.up, c.last.up) << c.name;
    EXPECT_EQ(lines.left, c.last.left) << c.name;
    EXPECT_DOUBLE_EQ(state.rest_y, c.rest_y) << c.name;
  }
}

}  // namespace
}  // namespace vexa::app
