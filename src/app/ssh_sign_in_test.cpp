// The user's way to a server against a real sshd on loopback: the servers page lists the Host
// entries, Connect opens the tab, the host-key question and the sign-in page come from the SSH
// services' events, and answering them reconnects the tab until its shell runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/input/access_keys.h"
#include "app/pages/prompt_dialog.h"
#include "app/ssh/ssh_prompts.h"
#include "app/ssh/ssh_servers_page.h"
#include "app/start_app.h"
#include "app/testing/run_app.h"
#include "app/testing/screen_rows.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/peer_missing.h"
#include "base/testing/temp_dir.h"
#include "base/text_field.h"
#include "ssh_client/testing/pam_sshd.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;

class SshSignInTest : public ::testing::Test {
 protected:
  void start(const test_support::Sshd& server, const std::string& user, const std::string& sign_in) {
    ::signal(SIGPIPE, SIG_IGN);
    home_.write(".ssh/config", "Host box\n  HostName 127.0.0.1\n  Port " + std::to_string(server.port()) +
                                   "\n  User " + user + "\n  IdentitiesOnly yes\n" + sign_in);
    AppParts parts = fake_app_parts(time_, window_, std::make_unique<FakePlatformServices>());
    parts.fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    services_ = transport::SshServices::create_with_home(home_.path(), "root", ssh_event_sink(parts.sender));
    app_ = std::make_unique<App>(std::move(parts), services_);
    app_->window_state().client_width = 800;
    app_->window_state().client_height = 600;
    register_ssh_pages(*app_);
    app_->open_initial_session(LaunchRequest{});
  }
  void TearDown() override {
    app_.reset();
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
  }

  // Opens the servers page and activates its one row, as a user would.
  void connect_from_servers_page() {
    LaunchRequest servers;
    servers.applet = Applet::Servers;
    ASSERT_TRUE(app_->launch(servers));
    auto* page = dynamic_cast<ServersPage*>(app_->current_page()->page.get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(run_until([&] { return !page->is_refreshing(); }));
    ASSERT_EQ(page->list_items().size(), 1U);
    EXPECT_EQ(page->list_items()[0].title, "box");
    ASSERT_TRUE(app_->run_page_action(page->item_action(0), 0));
    EXPECT_EQ(app_->current_page(), nullptr) << "the new tab shows at once";
    ASSERT_TRUE(app_->active_session().is_ssh);
  }

  bool run_until(const std::function<bool()>& done) { return testing::run_app_until(*app_, *time_, done); }
  bool prompt_titled(const std::string& title) {
    return app_->prompt() != nullptr && app_->prompt()->title == title;
  }
  bool exited() { return app_->active_session().transport && app_->active_session().transport->exited(); }
  bool changed_key_asked() { return prompt_titled("SSH host key differs from the saved one") && exited(); }
  bool shell_answers() {
    const std::string line = "echo over-$((6*7))-ssh\n";
    app_->send_input_to_active(session::Bytes(line.begin(), line.end()));
    return run_until([&] {
      for (const std::string& row : testing::screen_rows(*app_->active_session().terminal)) {
        if (row.ends_with("over-42-ssh")) return true;
      }
      return false;
    });
  }

  test_support::TempDir home_;
  std::shared_ptr<transport::SshServices> services_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::unique_ptr<App> app_;
};

// An unknown key is asked about; Trust stores it and reconnects; the sign-in then fails
// without a password, the sign-in page asks for it, and Connect reaches the shell.
TEST_F(SshSignInTest, AnUnknownKeyThenAPasswordLeadToTheShell) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  test_support::Sshd server(test_support::pam_password_options());
  ASSERT_TRUE(server.running()) << server.log();
  start(server, user->name, "");
  connect_from_servers_page();

  ASSERT_TRUE(run_until([&] { return prompt_titled("Trust SSH host?") && exited(); })) << server.log();
  EXPECT_NE(app_->prompt()->body.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos);
  ASSERT_TRUE(app_->press_prompt_item(0));
  std::ifstream file(home_.path() / ".ssh" / "known_hosts");
  const std::string known((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(known.find(server.host_public_key().substr(0, 40)), std::string::npos) << known;

  ASSERT_TRUE(run_until([&] {
    const PageRecord* page = app_->current_page();
    return page != nullptr && dynamic_cast<SignInPage*>(page->page.get()) != nullptr;
  })) << server.log();
  auto& sign_in = static_cast<SignInPage&>(*app_->current_page()->page);
  EXPECT_EQ(sign_in.title(), "Sign in to box");
  EXPECT_FALSE(sign_in.banner());
  ASSERT_TRUE(base::text_field_insert_text(*sign_in.text_field_mut(0), user->password));
  ASSERT_TRUE(app_->run_page_action(sign_in.buttons()[0].action, std::nullopt));
  EXPECT_EQ(app_->current_page(), nullptr);
  EXPECT_TRUE(shell_answers()) << server.log();
}

// A changed key is asked about as such, and the tab does not connect until it is trusted.
TEST_F(SshSignInTest, AChangedKeyIsRefusedUntilTrusted) {
  test_support::Sshd server;
  ASSERT_TRUE(server.running()) << server.log();
  const auto other = test_support::make_key(home_.path(), "other_host_key");
  home_.write(".ssh/known_hosts", "[127.0.0.1]:" + std::to_string(server.port()) + " " +
                                      test_support::public_line(other) + "\n");
  start(server, "root", "  IdentityFile " + server.client_key().string() + "\n");
  connect_from_servers_page();

  ASSERT_TRUE(run_until([&] { return changed_key_asked(); })) << server.log();
  EXPECT_EQ(app_->prompt()->items[0].label, "Trust new key");
  ASSERT_TRUE(app_->active_session().ssh);
  EXPECT_FALSE(app_->active_session().ssh->connected_at) << "no shell ran on the changed key";
  ASSERT_TRUE(app_->press_prompt_item(0));
  EXPECT_TRUE(shell_answers()) << server.log();
}

// Return on a fresh changed-key question cancels: the risky choice has to be picked on purpose,
// and the saved key stays as it was.
TEST_F(SshSignInTest, ReturnOnAChangedKeyQuestionKeepsTheSavedKey) {
  test_support::Sshd server;
  ASSERT_TRUE(server.running()) << server.log();
  const auto other = test_support::make_key(home_.path(), "other_host_key");
  const std::string saved =
      "[127.0.0.1]:" + std::to_string(server.port()) + " " + test_support::public_line(other) +
      "\n";
  home_.write(".ssh/known_hosts", saved);
  start(server, "root", "  IdentityFile " + server.client_key().string() + "\n");
  connect_from_servers_page();

  ASSERT_TRUE(run_until([&] { return changed_key_asked(); })) << server.log();
  const std::vector<AccessKey> keys = dialog_choice_access_keys(*app_->prompt());
  EXPECT_TRUE(std::ranges::none_of(keys, [](const AccessKey& k) { return k.key.has_value(); }))
      << "no key letter trusts";
  // Return presses the focused choice.
  ASSERT_TRUE(app_->prompt()->focused);
  ASSERT_TRUE(app_->press_prompt_item(*app_->prompt()->focused));
  EXPECT_EQ(app_->prompt(), nullptr);
  std::ifstream file(home_.path() / ".ssh" / "known_hosts");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), saved);
  ASSERT_TRUE(app_->active_session().ssh);
  EXPECT_FALSE(app_->active_session().ssh->connected_at);
}

}  // namespace
}  // namespace vexa::app
