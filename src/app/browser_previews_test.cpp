// Browser panes in the session list's preview: a pane that leaves the screen is asked for its
// picture, "Loading…" shows until it comes and the picture replaces it at once; a picture of
// another pane only waits in the cache; a failed picture is not asked for again and again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/app.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_browser.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/testing/key_events.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

namespace vexa::app {
namespace {

class BrowserPreviewTest : public ::testing::Test {
 protected:
  BrowserPreviewTest() {
    auto platform = std::make_unique<BrowserPlatformServices>();
    platform->browser = browser_;
    serve_fake_shells(*platform, shells_);
    window_->size = {1000, 600};
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    parts.fonts = FontSizes{12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    parts.palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    parts.renderer = std::make_unique<render::Renderer>(std::make_unique<render::testing::RecordingBackend>(),
                                                        window_->size.width, window_->size.height, 1.0,
                                                        base::clock_new(time_), parts.palette);
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    app_->open_initial_session(fake_shell_request());
    app_->render();
  }
  // A browser tab beside the others in the one dock.
  std::uint64_t open_browser_tab(const std::string& address) {
    app_->open_browser_tab(address, DockTarget{DockPath{}});
    app_->render();
    return app_->window_state().active_session().id.value;
  }
  void picture(std::uint64_t pane, std::uint32_t width, std::uint32_t height) {
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 0x80);
    app_->handle_events({AppEvent::Browser{browser_event::PagePreview{pane, BrowserPreview{pixels, width, height}}}});
  }
  void failure(std::uint64_t pane) {
    app_->handle_events({AppEvent::Browser{browser_event::PagePreview{pane, std::string("no image")}}});
  }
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

  std::shared_ptr<RecordingBrowserPlatform> browser_ = std::make_shared<RecordingBrowserPlatform>();
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  std::optional<App> app_;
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
