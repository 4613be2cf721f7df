// A finger drags the dialog's body and the wheel scrolls it: the rubber band past the ends, the
// spring back, the fling by the drag's speed, and the wheel's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/pages/prompt_dialog.h"
#include "app/testing/shell_app.h"
#include "render/list_view.h"

namespace vexa::app {
namespace {

class DragScrollsTest : public testing::ShellApp {
 protected:
  DragScrollsTest() : ShellApp(true) {
    std::string body;
    for (int i = 1; i <= 200; ++i) body += "line " + std::to_string(i) + "\n";
    app_->show_dialog(notice_dialog("Title", body));
    frame();
  }
  void frame() { app_->handle_window_event(WindowEvent::Paint{}); }
  void move_to(double y) { finger(PointerKind::Moved, false, {x_, y}); }
  const DialogScroll& body() { return app_->prompt()->body_scroll; }
  float max_scroll() { return app_->prompt()->layout->body.max_scroll; }
  void wheel(float notches) {
    mouse(PointerKind::Moved, false, x_, y_);
    app_->handle_window_event(WindowEvent::Wheel{WheelUnit::Steps, 0.0f, notches, 1});
  }

  double x_ = 0;
  double y_ = 0;
  void SetUp() override {
    const render::PixelRect view = app_->prompt()->layout->body.viewport;
    x_ = view.x + view.width / 2.0;
    y_ = view.y + view.height / 2.0;
    ASSERT_GT(max_scroll(), 2000.0f) << "the body scrolls far";
  }
};

// Dragged 1000 px down at the top, the body shows the rubber band's 159.7 px and none of the
// offset; the release springs it back and taps nothing.
TEST_F(DragScrollsTest, PastTheTopTheRubberBandHoldsAndSpringsBack) {
  finger(PointerKind::LeftButton, false, {x_, y_});
  move_to(y_ + 1000);
  EXPECT_EQ(body().offset, 0.0f);
  EXPECT_FLOAT_EQ(body().overscroll, -1000.0f);
  ASSERT_TRUE(body().shown.has_value());
  EXPECT_NEAR(*body().shown, -159.7f, 0.1f);
  time_->advance(base::Duration::from_millis(20));
  finger(PointerKind::LeftButton, true, {x_, y_ + 1000});
  EXPECT_EQ(body().overscroll, 0.0f);
  EXPECT_EQ(*body().shown, 0.0f);
  EXPECT_NE(app_->prompt(), nullptr);
}

// A quick drag flings on by 0.35 of its speed; a finger that rested 81 ms stops where it is.
TEST_F(DragScrollsTest, AReleaseFlingsOnlyAFreshDrag) {
  finger(PointerKind::LeftButton, false, {x_, y_});
  double y = y_;
  for (int i = 0; i < 6; ++i) {
    y -= 30;
    move_to(y);
    time_->advance(base::Duration::from_millis(10));
  }
  const float dragged = body().offset;
  EXPECT_FLOAT_EQ(dragged, 180.0f);
  finger(PointerKind::LeftButton, true, {x_, y});
  // 150 px between the first and the last sample, 50 ms apart: 3000 px/s.
  EXPECT_NEAR(body().offset, dragged + 1050.0f, 1.0f);

  const float before = body().offset;
  finger(PointerKind::LeftButton, false, {x_, y_});
  move_to(y_ - 40);
  move_to(y_ - 80);
  time_->advance(base::Duration::from_millis(81));
  finger(PointerKind::LeftButton, true, {x_, y_ - 80});
  EXPECT_FLOAT_EQ(body().offset, before + 80.0f);
}

// The wheel scrolls the body four rows a notch, and the dialog keeps the panes behind it still.
TEST_F(DragScrollsTest, TheWheelScrollsTheDialogBody) {
  const float row = app_->prompt()->layout->row_height;
  const terminal::Scrollbar behind = active().terminal->scrollbar().value_or(terminal::Scrollbar{});
  wheel(-1.0f);
  EXPECT_FLOAT_EQ(body().offset, 4.0f * row);
  wheel(1.0f);
  wheel(1.0f);
  EXPECT_EQ(body().offset, 0.0f) << "clamped at the top";
  EXPECT_EQ(active().terminal->scrollbar().value_or(terminal::Scrollbar{}), behind);
}

}  // namespace
}  // namespace vexa::app
