// Web links under the pointer and the primary selection, over a fake shell: Ctrl+hover
// underlines an http link (also where it wraps) and shows the hand; a Ctrl+click asks before
// the link opens; other schemes are left alone. A finished mouse selection sets the primary
// selection and a middle click pastes it.
#include "app/app_core.h"
#include "app/fakes/fake_platform_services.h"
#include "app/model/window_state.h"
#include "app/pages/prompt_dialog.h"

#include <gtest/gtest.h>

#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

class LinkHoverTest : public testing::ShellApp {
 protected:
  void hover(std::uint16_t row, std::uint16_t column) {
    const PointPx at = cell(row, column);
    mouse(PointerKind::Moved, false, at.x, at.y);
  }
  std::vector<render::CellSpan> spans() { return active().underline_ranges; }
};

TEST_F(LinkHoverTest, CtrlHoverUnderlinesAndCtrlClickAsksFirst) {
  output(0, "see \x1b]8;;https://example.org/\x1b\\here\x1b]8;;\x1b\\ and \x1b]8;;mailto:a@b\x1b\\mail\x1b]8;;\x1b\\");
  hover(0, 5);
  EXPECT_TRUE(spans().empty()) << "only with Ctrl";
  modifiers(modifier::ctrl);
  ASSERT_EQ(spans().size(), 1u);
  EXPECT_EQ(spans()[0].first, 4);
  EXPECT_EQ(spans()[0].end, 8);
  EXPECT_EQ(window_->cursor, static_cast<std::uint8_t>(CursorShape::Hand));
  hover(0, 16);
  EXPECT_TRUE(spans().empty()) << "mailto is no web link";

  const PointPx at = cell(0, 6);
  mouse(PointerKind::LeftButton, false, at.x, at.y);
  mouse(PointerKind::LeftButton, true, at.x, at.y);
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->body, "https://example.org/");
  EXPECT_TRUE(platform_->opened_urls.empty()) << "nothing opens before the answer";
  app_->press_prompt_item(0);
  EXPECT_EQ(platform_->opened_urls, std::vector<std::string>{"https://example.org/"});
  modifiers(0);
  EXPECT_TRUE(spans().empty()) << "letting Ctrl go takes the underline away";
}

TEST_F(LinkHoverTest, AWrappedLinkIsUnderlinedOnEveryRow) {
  const std::uint16_t columns = active().terminal->size().columns;
  output(0, "\x1b]8;;http://w.test/\x1b\\" + std::string(columns + 20u, 'x') + "\x1b]8;;\x1b\\");
  modifiers(modifier::ctrl);
  hover(1, 3);
  ASSERT_EQ(spans().size(), 2u);
  EXPECT_EQ(spans()[0].row, 0);
  EXPECT_EQ(spans()[0].end, columns);
  EXPECT_EQ(spans()[1].row, 1);
  EXPECT_EQ(spans()[1].end, 20);
}

TEST_F(LinkHoverTest, SelectionSetsPrimaryAndMiddleClickPastesIt) {
  output(0, "hello world");
  const PointPx from = cell(0, 6);
  const PointPx to = cell(0, 10);
  mouse(PointerKind::LeftButton, false, from.x - 3, from.y);
  mouse(PointerKind::Moved, false, to.x, to.y);
  mouse(PointerKind::LeftButton, true, to.x + 3, to.y);
  EXPECT_EQ(primary_copied_, std::vector<std::string>{"world"});

  primary_text_ = "picked";
  shells_[0].typed();
  mouse(PointerKind::MiddleButton, false, from.x, from.y);
  mouse(PointerKind::MiddleButton, true, from.x, from.y);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "picked");
}

}  // namespace
}  // namespace vexa::app
