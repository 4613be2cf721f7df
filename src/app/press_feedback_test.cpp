// Press plates over fake shells drawn through the recording backend: a finger's plate on the
// focus list's rows comes late and its tap waits behind it; a quick tap on a button still shows
// its plate after acting; a mouse press plates a row until its release, and nothing whose
// press closed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/model/page_record.h"
#include "app/model/testing/key_events.h"
#include "app/model/window_state.h"
#include "app/pages/focus_list.h"
#include "app/pages/menu_model.h"
#include "app/pages/press_feedback.h"
#include "app/testing/shell_app.h"
#include "app/testing/test_page.h"

namespace vexa::app {
namespace {

using base::Duration;
using testing::char_key;

class PressFeedbackTest : public testing::ShellApp {
 protected:
  PressFeedbackTest() : ShellApp(true) {}
  void frame() { app_->render(); }
  void wait(int ms) {
    time_->advance(Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
  }
  std::optional<render::PixelRect> plate() {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({kPressHighlightSlot, kPressHighlightLayer});
    if (slot == nullptr || !slot->content()) return std::nullopt;
    return slot->content()->rect;
  }
  static PointPx centre(const render::PixelRect& r) {
    return {r.x + r.width / 2.0, r.y + r.height / 2.0};
  }
  void push_test_page() {
    app_->push_page(std::make_unique<testing::TestPage>(testing::TestPageOptions{10, 30, 5, std::nullopt}));
    frame();
  }
  PointPx row_centre(std::size_t row) {
    const PageRecord& record = *app_->current_page();
    return centre(record.layout->rect_a(row, record.scroll).value());
  }
};

// A finger on a row of the focus list: the plate shows 100 ms after the press, cut to the
// list's viewport; the lift keeps it and chooses the row 100 ms later.
TEST_F(PressFeedbackTest, AFocusListRowShowsItsPlateLateAndTapsBehindIt) {
  chord(modifier::ctrl | modifier::shift, char_key("T", KeyCode::KeyT));
  const SessionId first = app_->window_state().focused_leaf().sessions.at(0).id;
  chord(modifier::ctrl | modifier::shift, char_key("O", KeyCode::KeyO));
  frame();
  ASSERT_TRUE(app_->focus_list().is_open());
  const render::FocusPopoverLayout& layout = *app_->focus_list().state()->layout;
  const auto& rows = app_->focus_list().state()->entry_rows;
  const auto row = std::ranges::find_if(layout.list_hits, [&](const auto& hit) {
    return hit.second.kind == render::FocusPopoverItem::kRow && hit.second.id < rows.size() &&
           rows[hit.second.id] == FocusRow{FocusRow::Kind::Session, first.value};
  });
  ASSERT_NE(row, layout.list_hits.end());
  const PointPx at = centre(row->first);
  finger(PointerKind::LeftButton, false, at);
  EXPECT_FALSE(plate());
  wait(100);
  ASSERT_TRUE(plate());
  const render::PixelRect& view = layout.view.viewport;
  EXPECT_GE(plate()->y, view.y);
  EXPECT_LE(plate()->y + plate()->height, view.y + view.height);
  finger(PointerKind::LeftButton, true, at);
  EXPECT_TRUE(app_->focus_list().is_open()) << "the tap waits behind its plate";
  EXPECT_TRUE(plate());
  wait(100);
  EXPECT_FALSE(app_->focus_list().is_open());
  EXPECT_EQ(app_->window_state().active_session().id, first);
  EXPECT_FALSE(plate());
}

// A tap quicker than the plate's delay on a page button still shows the plate, for 100 ms
// after the button acted.
TEST_F(PressFeedbackTest, AQuickTapShowsItsLatePlateAfterActing) {
  push_test_page();
  const render::PageLayout& layout = *app_->current_page()->layout;
  ASSERT_FALSE(layout.buttons.empty());
  const PointPx at = centre(layout.buttons.front().rect);
  finger(PointerKind::LeftButton, false, at);
  wait(30);
  EXPECT_FALSE(plate());
  finger(PointerKind::LeftButton, true, at);
  EXPECT_TRUE(plate());
  wait(99);
  EXPECT_TRUE(plate());
  wait(1);
  EXPECT_FALSE(plate());
}

// A mouse press on a page row plates it at once until the release; a press on the terminal
// plates nothing, and neither does a press on a menu item, which closes the menu.
TEST_F(PressFeedbackTest, AMousePressPlatesARowUntilItsRelease) {
  push_test_page();
  // The first row shown whole in this small window.
  std::size_t shown = 0;
  for (; shown < 10; ++shown) {
    const PointPx at = row_centre(shown);
    const PressTarget t = app_->hit_test(float(at.x), float(at.y), false);
    const auto* page = t.get<PressTarget::PageElement>();
    if (page != nullptr && page->element) break;
  }
  ASSERT_LT(shown, 10u);
  const render::PixelRect drawn =
      app_->current_page()->layout->rect_a(shown, app_->current_page()->scroll).value();
  const PointPx row = row_centre(shown);
  mouse(PointerKind::LeftButton, false, row.x, row.y);
  ASSERT_TRUE(plate());
  EXPECT_EQ(*plate(), drawn);
  mouse(PointerKind::LeftButton, true, row.x, row.y);
  EXPECT_FALSE(plate());

  ASSERT_TRUE(app_->close_all_pages());
  frame();
  mouse(PointerKind::LeftButton, false, cell(2, 2).x, cell(2, 2).y);
  EXPECT_FALSE(plate());
  mouse(PointerKind::LeftButton, true, cell(2, 2).x, cell(2, 2).y);

  ASSERT_TRUE(app_->open_context_menu(cell(2, 2).x, cell(2, 2).y));
  frame();
  const auto& items = app_->menu()->items;
  const auto enabled = std::ranges::find_if(items, [](const MenuItem& i) { return i.enabled; });
  ASSERT_NE(enabled, items.end());
  const render::PixelRect item = app_->menu()->layout->view.item_rect(
      static_cast<std::uint64_t>(enabled - items.begin()), 0.0f).value();
  mouse(PointerKind::LeftButton, false, centre(item).x, centre(item).y);
  EXPECT_FALSE(app_->menu());
  EXPECT_FALSE(plate()) << "the item went with its menu";
}

}  // namespace
}  // namespace vexa::app
