#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_clipboard.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "base/fake_time_source.h"

namespace vexa::app {
namespace {

// A browser host that keeps the editing commands it is sent.
class RecordingHost final : public BrowserHost {
 public:
  explicit RecordingHost(std::vector<BrowserCommand>& sent) : sent_(sent) {}
  BrowserResult sync_views(const std::vector<std::uint64_t>&, const std::vector<BrowserView>&) override { return {}; }
  void capture_snapshot(const std::vector<BrowserView>&, std::uint64_t) override {}
  void cancel_snapshot(std::uint64_t, std::uint64_t) override {}
  BrowserResult page_preview(std::uint64_t, std::uint32_t, std::uint32_t) override { return {}; }
  void cancel_page_preview(std::uint64_t) override {}
  BrowserResult set_preferences(const BrowserPreferences&) override { return {}; }
  BrowserResult clear_browsing_data() override { return {}; }
  void release_pending() override {}
  bool has_panes() const override { return true; }
  std::vector<std::pair<std::uint64_t, std::string>> pane_ids() const override { return {}; }
  BrowserResult parent_moved() override { return {}; }
  BrowserResult open_pane(std::uint64_t, const std::string&) override { return {}; }
  BrowserResult editing_command(std::uint64_t, const BrowserCommand& command) override {
    sent_.push_back(command);
    return {};
  }
  std::expected<bool, std::string> focus(std::uint64_t, std::uint8_t) override { return true; }
  void activate_window() override {}
  void set_capture() override {}
  BrowserResult release_capture() override { return {}; }
  std::expected<bool, std::string> mouse_move(std::uint64_t, MousePoint, MouseState) override { return false; }
  std::expected<bool, std::string> mouse_leave(std::uint64_t) override { return false; }
  std::expected<bool, std::string> mouse_leave_all() override { return false; }
  std::expected<bool, std::string> mouse_button(std::uint64_t, std::uint8_t, std::uint8_t, MousePoint,
                                                MouseState) override {
    return false;
  }
  std::expected<bool, std::string> mouse_wheel(std::uint64_t, std::uint8_t, std::uint32_t, MousePoint,
                                               MouseState) override {
    return false;
  }

 private:
  std::vector<BrowserCommand>& sent_;
};

class RecordingBrowserPlatform final : public BrowserPlatform {
 public:
  std::expected<std::unique_ptr<BrowserHost>, std::string> create_browser_host(AppEventSender, BrowserOptions,
                                                                               std::uint64_t) override {
    return std::make_unique<RecordingHost>(sent);
  }
  std::optional<std::filesystem::path> user_data_folder(const std::optional<std::filesystem::path>&) override {
    return std::nullopt;
  }
  void set_browser_shortcuts(std::vector<std::pair<KeyCombo, CommandId>>) override {}
  bool answer_permission_request(std::uint64_t, bool) override { return false; }

  std::vector<BrowserCommand> sent;
};

class BrowserPlatformServices final : public FakePlatformServices {
 public:
  std::shared_ptr<BrowserPlatform> browser_platform() override { return browser; }
  std::shared_ptr<BrowserPlatform> browser;
};

// An App with a shell tab and, when asked, a browser platform whose host records commands.
class BrowserEditTest : public ::testing::Test {
 protected:
  void start(bool with_browser) {
    auto platform = std::make_unique<BrowserPlatformServices>();
    if (with_browser) platform->browser = browser_;
    serve_fake_shells(*platform, shells_);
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
  std::optional<App> app_;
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
  EXPECT_EQ(inserted().size(), 1u) << "an empty clipboard types nothing";
}

TEST_F(BrowserEditTest, TitlesNeedNoHostAndEverythingElseDoes) {
  start(true);
  const std::uint64_t pane = open_browser_tab();
  EXPECT_TRUE(app_->run_browser_edit_request(pane, browser_edit::SetTitle{"A page"}));
  EXPECT_EQ(app_->window_state().active_session().title, "A page");
  EXPECT_TRUE(app_->run_browser_edit_request(pane, browser_edit::Open{"http://127.0.0.1:1/"}));
  ASSERT_EQ(browser_->sent.size(), 1u);
  EXPECT_EQ(std::get<browser_command::Navigate>(browser_->sent[0]).address, "http://127.0.0.1:1/");

  // Without a browser host, neither a paste nor a command runs.
  app_.reset();
  start(false);
  clipboard_text_ = "text";
  EXPECT_FALSE(app_->run_browser_edit_request(7, browser_edit::Paste{}));
  EXPECT_FALSE(app_->run_browser_edit_request(7, browser_edit::Command{browser_command::Reload{}}));
}

}  // namespace
}  // namespace vexa::app
