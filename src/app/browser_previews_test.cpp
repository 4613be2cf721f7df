// Browser panes in the session list's preview: a pane that leaves the screen is asked for its
// picture, "Loading…" shows until it comes and the picture replaces it at once; a picture of
// another pane only waits in the cache; a failed picture is not asked for again and again.
#include <gtest/gtest.h>

#include <string>

#include "app/model/testing/key_events.h"
#include "app/pages/focus_list.h"
#include "app/testing/browser_app.h"

namespace vexa::app {
namespace {

class BrowserPreviewTest : public testing::BrowserAppTest {
 protected:
  // The list open with the given session selected.
  void list_on(std::uint64_t pane) {
    app_->focus_list().open(FocusListMode::Sessions);
    for (int i = 0; i < 3 && app_->focus_list().state()->selection.value != pane; ++i) {
      app_->handle_window_event(testing::named_key(NamedKey::ArrowDown, KeyCode::ArrowDown));
    }
    ASSERT_EQ(app_->focus_list().state()->selection.value, pane);
    app_->render();
  }
  const render::OverlayContent* card() {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({1002, render::OverlayLayer::Panels});
    return slot != nullptr && slot->content() ? &*slot->content() : nullptr;
  }
  std::string card_text() {
    std::string text;
    if (card() == nullptr) return text;
    for (const auto& row : card()->text_rows) {
      for (const auto& cell : row) text += cell.text;
    }
    return text;
  }
};

TEST_F(BrowserPreviewTest, APaneLeavingTheScreenIsPicturedAndThePictureReplacesLoading) {
  const std::uint64_t first = open_browser_tab("https://one.example/");
  const std::uint64_t second = open_browser_tab("https://two.example/");
  EXPECT_EQ(browser_->previews, (std::vector<std::uint64_t>{first})) << "the first pane left the screen";
  list_on(first);
  EXPECT_EQ(card_text(), "Loading…");
  picture(second, 40, 30);
  app_->render();
  EXPECT_EQ(card_text(), "Loading…") << "another pane's picture only fills the cache";
  picture(first, 400, 250);
  app_->render();
  ASSERT_NE(card(), nullptr);
  ASSERT_TRUE(card()->image.has_value());
  EXPECT_EQ(card()->image->picture->width, 400u);
  EXPECT_TRUE(card_text().empty());
}

TEST_F(BrowserPreviewTest, AFailedPictureIsNotAskedForAgainUntilThePaneIsShownAgain) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  app_->focus_session({}, 0);
  app_->render();
  ASSERT_EQ(browser_->previews, (std::vector<std::uint64_t>{pane}));
  list_on(pane);
  failure(pane);
  app_->render();
  EXPECT_EQ(card_text(), "No preview yet");
  EXPECT_EQ(browser_->previews.size(), 1u);
  app_->focus_list().dismiss();
  app_->focus_session({}, 1);
  app_->render();
  app_->focus_session({}, 0);
  app_->render();
  EXPECT_EQ(browser_->previews.size(), 2u) << "leaving the screen again asks again";
}

}  // namespace
}  // namespace vexa::app
