// Font zoom over fake shells and the recording renderer: the zoom keys and Ctrl with the wheel
// change the active session's size within its limits, and its shell hears of the new grid.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/testing/key_events.h"
#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

using testing::char_key;

class FontZoomTest : public testing::ShellApp {
 protected:
  FontZoomTest() : ShellApp(true) {}
  // Ctrl++ (Ctrl+Shift+= on most layouts).
  void zoom_in() { chord(modifier::ctrl | modifier::shift, char_key("+", KeyCode::Equal)); }
  void zoom_out() { chord(modifier::ctrl, char_key("-", KeyCode::Minus)); }
  void reset() { chord(modifier::ctrl, char_key("0", KeyCode::Digit0)); }
  std::uint16_t columns() { return active().terminal->size().columns; }
  // The recording backend's pixels a point.
  static constexpr float kPoint = 4.0f / 3.0f;
};

TEST_F(FontZoomTest, ZoomKeysResizeTheGridAndTheShellHearsOfIt) {
  const float base = active().font_size;
  const std::uint16_t before = columns();
  zoom_in();
  zoom_in();
  EXPECT_FLOAT_EQ(active().font_size, base + 2.0f * kPoint);
  EXPECT_LT(columns(), before);
  EXPECT_EQ(active().pane_layout.columns, columns());
  const auto told = shells_[0].resize.try_changed();
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(told->columns, columns());
  EXPECT_EQ(shells_[0].typed(), "") << "the keys reach no shell";
  reset();
  EXPECT_FLOAT_EQ(active().font_size, base);
  EXPECT_EQ(columns(), before);
}

TEST_F(FontZoomTest, TheSizeStaysWithinItsLimits) {
  for (int i = 0; i < 40; ++i) zoom_in();
  EXPECT_FLOAT_EQ(active().font_size, 40.0f * kPoint);
  for (int i = 0; i < 60; ++i) zoom_out();
  EXPECT_FLOAT_EQ(active().font_size, 10.0f * kPoint);
  EXPECT_FALSE(app_->set_session_font_size(10.0f * kPoint + 0.001f)) << "too small a change";
}

// Ctrl with the wheel: 60 pixels a point, fractions kept across samples; Alt stops it.
TEST_F(FontZoomTest, CtrlWheelZooms) {
  const float base = active().font_size;
  modifiers(modifier::ctrl);
  EXPECT_FALSE(app_->wheel_zoom({WheelUnit::Pixels, 0, 40}));
  EXPECT_TRUE(app_->wheel_zoom({WheelUnit::Pixels, 0, 40}));
  EXPECT_FLOAT_EQ(active().font_size, base + kPoint);
  EXPECT_TRUE(app_->wheel_zoom({WheelUnit::Steps, 0, -1}));
  EXPECT_FLOAT_EQ(active().font_size, base);
  modifiers(modifier::ctrl | modifier::alt);
  EXPECT_FALSE(app_->wheel_zoom({WheelUnit::Steps, 0, 1}));
}

}  // namespace
}  // namespace vexa::app
