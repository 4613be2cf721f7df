// Launches alone, over a context of the few parts it reads and a recorder of the commands it
// sends up: a session to open goes up with the shell the settings choose for a container, the
// last local shell is kept in the App's settings and saved, and a page applet opens by being
// pushed, sending nothing.
#include "app/pages/launches.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/testing/recorded_commands.h"
#include "app/testing/test_page.h"
#include "base/fake_time_source.h"
#include "base/testing/temp_dir.h"
#include "session/launch_labels.h"

namespace vexa::app {
namespace {

class LaunchesTest : public ::testing::Test, public AppContext {
 protected:
  const base::Clock& clock() const override { return clock_; }
  WindowState& window_state() override { return window_state_; }
  const WindowState& window_state() const override { return window_state_; }
  WindowHandle& window() override { return window_; }
  PlatformServices& platform() override { return platform_; }
  render::Renderer* renderer() override { return nullptr; }
  const render::UiPalette& palette() const override { return palette_; }
  const Settings& settings() const override { return settings_; }
  const AppEventSender& sender() const override { return sender_; }
  void redraw(Redraw) override {}
  Session& active_session() override { return window_state_.active_session_mut(); }
  bool focus_session(const DockPath&, std::size_t) override { return false; }
  bool push_page(std::unique_ptr<Page> page) override {
    pushed_.push_back(std::move(page));
    return true;
  }

  // The one command sent, as an OpenSession.
  const AppCommand::OpenSession& opened() const {
    EXPECT_EQ(commands_.sent.size(), 1u);
    return std::get<AppCommand::OpenSession>(commands_.sent.at(0).value);
  }

  base::Clock clock_ = base::clock_new(std::make_shared<base::FakeTimeSource>());
  WindowState window_state_;
  FakeWindowHandle window_;
  FakePlatformServices platform_;
  render::UiPalette palette_;
  Settings settings_ = Settings::defaults(true);
  AppEventSender sender_{std::make_shared<FakeUiWaker>()};
  std::vector<std::unique_ptr<Page>> pushed_;
  testing::RecordedCommands commands_;
  Launches launches_{*this, settings_, commands_};
};

TEST_F(LaunchesTest, ASessionGoesUpWithTheShellChosenForItsContainer) {
  settings_.container_shells["c1"] = "/bin/zsh";
  LaunchRequest request;
  request.applet = Applet::Terminal;
  request.target = session::ShellKind{session::ContainerShell{"web", "c1", ""}};
  EXPECT_FALSE(launches_.launch(request)) << "the answer is the command's";
  ASSERT_TRUE(opened().request.target);
  const session::ShellKind chosen = session::ContainerShell{"web", "c1", "/bin/zsh"};
  EXPECT_EQ(std::get<session::ShellKind>(*opened().request.target), chosen);
  EXPECT_TRUE(pushed_.empty());
}

TEST_F(LaunchesTest, TheLastLocalShellIsKeptInTheSettingsAndSaved) {
  test_support::TempDir home;
  platform_.preferences_file = home.path() / "vexa.ini";
  LaunchRequest request;
  request.applet = Applet::Terminal;
  request.target = session::ShellKind{session::LoginShell{"/bin/sh"}};
  (void)launches_.launch(request);
  const std::string label = session::session_kind_label(session::LoginShell{"/bin/sh"});
  EXPECT_EQ(settings_.last_shell, label);
  const auto saved = platform_.preferences_store().load();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->last_shell, label);
  EXPECT_TRUE(std::holds_alternative<session::LoginShell>(
      std::get<session::ShellKind>(*opened().request.target)));
}

TEST_F(LaunchesTest, APageAppletIsPushedThroughItsOpenerAndSendsNothing) {
  LaunchRequest request;
  request.applet = Applet::About;
  EXPECT_FALSE(launches_.launch(request)) << "no opener yet";
  launches_.set_opener(Applet::About, [](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<testing::TestPage>(testing::TestPageOptions{});
  });
  EXPECT_TRUE(launches_.launch(request));
  EXPECT_EQ(pushed_.size(), 1u);
  EXPECT_TRUE(commands_.sent.empty());
}

}  // namespace
}  // namespace vexa::app
