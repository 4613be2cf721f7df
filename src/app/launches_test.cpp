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
#include "app/model/testing/stand_in_context.h"
#include "app/model/testing/recorded_commands.h"
#include "app/testing/test_page.h"
#include "base/testing/temp_dir.h"
#include "session/launch_labels.h"

namespace vexa::app {
namespace {

class LaunchesTest : public ::testing::Test {
 protected:
  // The one command sent, as an OpenSession.
  const AppCommand::OpenSession& opened() const {
    EXPECT_EQ(commands_.sent.size(), 1u);
    return std::get<AppCommand::OpenSession>(commands_.sent.at(0).value);
  }

  FakePlatformServices platform_;
  testing::StandInContext context_{&platform_};
  std::vector<std::unique_ptr<Page>>& pushed_ = context_.pushed;
  Settings settings_ = Settings::defaults(true);
  testing::RecordedCommands commands_;
  Launches launches_{context_, settings_, commands_};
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
