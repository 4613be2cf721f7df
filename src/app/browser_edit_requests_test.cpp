/*
 * Checks how AppCore treats a browser pane's edit requests: which become commands to the browser
 * host, which need no host, and what is refused when there is none. The fixture builds the app on
 * fakes, and the recording browser keeps what it is sent for the tests to read. A test calls start
 * first, then makes its requests, and delivers the queued events before it looks at pasted text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_browser.h"
#include "app/fakes/fake_clipboard.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "base/fake_time_source.h"

namespace vexa::app {
namespace {

// An App with a shell tab and, when asked, a browser platform whose host records commands.
class BrowserEditTest : public ::testing::Test {
 protected:
  void start(bool with_browser) {
    auto platform = std::make_unique<BrowserPlatformServices>();
    // Without this the app has no browser host, although the fixture's recorder still exists.
    if (with_browser) platform->browser = browser_;
    serve_fake_shells(*platform, shells_);
    // The factory reads clipboard_text_ through this when it is called, not when it is set up
    // here.
    platform->clipboard = [this] { return std::make_unique<FakeClipboard>(copied_, clipboard_text_); };
    window_->size = {800, 600};
    app_.emplace(fake_app_parts(time_, window_, std::move(platform)));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    app_->open_initial_session(fake_shell_request());
  }
  std::uint64_t open_browser_tab() {
    app_->open_browser_tab("about:blank");
    return app_->window_state().active_session().id.value;
  }
  void deliver_events() { app_->handle_events(drain_app_events(app_->sender())); }
  // The recorder is never emptied, so this gives every insertion since the fixture was made, in
  // order, and skips other commands.
  std::vector<std::string> inserted() const {
    std::vector<std::string> out;
    for (const BrowserCommand& command : browser_->sent) {
      if (const auto* insert = std::get_if<browser_command::InsertText>(&command)) out.push_back(insert->text);
    }
    return out;
  }

  std::shared_ptr<RecordingBrowserPlatform> browser_ = std::make_shared<RecordingBrowserPlatform>();
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  std::vector<std::string> copied_;
  std::optional<std::string> clipboard_text_;
  // Declared last so that it is destroyed first, while the members its platform refers to still
  // exist.
  std::optional<AppCore> app_;
};

TEST_F(BrowserEditTest, APasteTypesTheClipboardsTextIntoThePageAndAnEmptyOneSendsNothing) {
  start(true);
  const std::uint64_t pane = open_browser_tab();
  clipboard_text_ = "from the clipboard";
  // The paste command on a browser tab, as the key bar's Paste runs it.
  EXPECT_TRUE(app_->paste_shortcut());
  deliver_events();
  EXPECT_EQ(inserted(), (std::vector<std::string>{"from the clipboard"}));

  clipboard_text_.reset();
  EXPECT_TRUE(app_->run_browser_edit_request(pane, browser_edit::Paste{}));
  deliver_events();
  // The count is still the one from the first paste. The request itself returns true: an empty
  // clipboard is handled, not refused.
  EXPECT_EQ(inserted().size(), 1u) << "an empty clipboard types nothing";
}

TEST_F(BrowserEditTest, TitlesNeedNoHostAndEverythingElseDoes) {
  start(true);
  const std::uint64_t pane = open_browser_tab();
  EXPECT_TRUE(app_->run_browser_edit_request(pane, browser_edit::SetTitle{"A page"}));
  EXPECT_EQ(app_->window_state().active_session().display_title, "A page");
  EXPECT_TRUE(app_->run_browser_edit_request(pane, browser_edit::Open{"http://127.0.0.1:1/"}));
  // Exactly one command also shows that neither opening the tab nor setting the title sent any.
  // The assertion stops the test before the index below could miss.
  ASSERT_EQ(browser_->sent.size(), 1u);
  EXPECT_EQ(std::get<browser_command::Navigate>(browser_->sent[0]).address, "http://127.0.0.1:1/");

  // Without a browser host, neither a paste nor a command runs.
  app_.reset();
  start(false);
  // The clipboard has text, so the refusal below cannot come from an empty one.
  clipboard_text_ = "text";
  EXPECT_FALSE(app_->run_browser_edit_request(7, browser_edit::Paste{}));
  EXPECT_FALSE(app_->run_browser_edit_request(7, browser_edit::Command{browser_command::Reload{}}));
}

}  // namespace
}  // namespace vexa::app
