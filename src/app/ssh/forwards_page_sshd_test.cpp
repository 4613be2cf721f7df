// The forwards page against a real sshd on loopback, with Python's http.server at the far end and
// curl as the client: a forward saved and started from the form asks the host-key question once,
// starts after Trust, carries a request, opens in a browser tab and stops with Stop All. A
// changed host key asks the changed-key question, and its row says the key changed. A server
// that wants a password opens the sign-in page, and signing in starts the forward. Deleting a
// saved server from its form stops and removes its forwards, so that a new server of that name
// starts with none.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/model/app_action.h"
#include "app/ssh/forward_actions.h"
#include "app/ssh/forward_form.h"
#include "app/ssh/forwards_page.h"
#include "app/ssh/server_form_page.h"
#include "app/ssh/ssh_prompts.h"
#include "base/runtime_thread.h"
#include "base/testing/commands.h"
#include "base/testing/peer_missing.h"
#include "base/testing/temp_dir.h"
#include "base/testing/wait_until.h"
#include "base/text_field.h"
#include "ssh_client/ssh_target.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/pam_sshd.h"
#include "ssh_client/testing/sshd.h"
#include "transport/forward_service.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;
namespace code = forward_action;

// Gives each test its own sshd, web server and home directory, so that known hosts and saved
// forwards do not carry over. The helpers play the part of the app: they call pending_effect() and
// on_resume() by hand.
class ForwardsPageSshdTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << server_.log();
    // The alias "box" is the server name that the rows and page titles in the tests show.
    home_.write(".ssh/config", server_.config_entry("box"));
    // An empty file makes the sshd's key unknown, so the first start has to ask. Tests that need
    // another beginning overwrite it.
    home_.write(".ssh/known_hosts", "");
    std::ofstream(site_dir_.path() / "hello.txt") << "hello through the page\n";
    services_ = transport::SshServices::create_with_home(home_.path(), "root", nullptr, home_.path() / "forwards.db");
  }
  void TearDown() override {
    // Pages and forms were locals of the test body and are gone by now. Forwards are stopped
    // first, then the services are released, and only then can the wait for the runtime threads
    // succeed.
    if (auto forwards = services_->forwards().list_forwards()) {
      for (const auto& forward : *forwards) (void)services_->forwards().stop_forward(forward.id);
    }
    services_.reset();
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
  }
  // Saves a local forward to the web server through the form, with Save and Start.
  std::uint16_t save_and_start(ForwardsPage& page) {
    // A free port is picked for each call, so the forward does not collide with a listener already
    // on the machine.
    const std::uint16_t port = test_support::free_port();
    AppAction opened = page.handle_action(forward_page_action(code::kAdd), std::nullopt);
    auto& form = dynamic_cast<ForwardForm&>(*std::get<AppAction::PushPage>(opened.value).page);
    // Field 2 takes the port to listen on and field 3 the target, here the web server's loopback
    // address.
    base::text_field_set_text(*form.text_field_mut(2), std::to_string(port));
    base::text_field_set_text(*form.text_field_mut(3), "127.0.0.1:" + std::to_string(site_.port()));
    AppAction saved = form.handle_action(forward_page_action(code::kSaveAndStart), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(saved.value)) << form.banner().value_or(Banner{}).text;
    // Stands in for the app making the list current again after the form closes. It loads the new
    // row and picks up the form's message.
    page.on_resume();
    return port;
  }
  // What the page asks once the forward manager has settled, as the App asks it on each change.
  std::optional<AppAction::Prompt> question(ForwardsPage& page) {
    std::optional<AppAction::Prompt> asked;
    // Each round reloads the page and reads the states, for up to 20 seconds. The first prompt
    // ends the wait; if none comes, the result is empty.
    test_support::wait_until([&] {
      AppAction effect = page.pending_effect();
      if (auto* prompt = std::get_if<AppAction::Prompt>(&effect.value)) asked = std::move(*prompt);
      return asked.has_value();
    }, 20s, 20ms);
    return asked;
  }
  // The page the page pushes once the forward manager has settled.
  std::unique_ptr<Page> pushed_page(ForwardsPage& page) {
    std::unique_ptr<Page> pushed;
    test_support::wait_until([&] {
      AppAction effect = page.pending_effect();
      // The page is moved out of the effect, so the caller owns it. Effects of other kinds met on
      // the way are dropped.
      if (auto* push = std::get_if<AppAction::PushPage>(&effect.value)) pushed = std::move(push->page);
      return pushed != nullptr;
    }, 20s, 20ms);
    return pushed;
  }
  // Looks at the first row only, so it suits tests with a single forward. It discards what
  // pending_effect() returns, so a question or sign-in page the test wants must be fetched before
  // this is called.
  bool row_says(ForwardsPage& page, const std::string& detail) {
    return test_support::wait_until([&] {
      (void)page.pending_effect();
      return !page.list_items().empty() && page.list_items()[0].detail == detail;
    }, 20s, 20ms);
  }

  test_support::Sshd server_;
  test_support::TempDir site_dir_;
  // Built from site_dir_, which therefore has to be declared above it.
  test_support::HttpServer site_{site_dir_.path()};
  test_support::TempDir home_;
  std::shared_ptr<transport::SshServices> services_;
};

TEST_F(ForwardsPageSshdTest, AStartedForwardAsksForTheKeyOnceThenCarriesRequestsUntilStopAll) {
  ForwardsPage page(services_, std::nullopt);
  const std::uint16_t port = save_and_start(page);
  // This text was left by the form in the shared state and shown by on_resume().
  EXPECT_EQ(page.banner()->text, "Saved and started the forward");

  std::optional<AppAction::Prompt> asked = question(page);
  ASSERT_TRUE(asked) << "the page never asked about the host key";
  EXPECT_EQ(asked->title, "Trust SSH host?");
  EXPECT_EQ(page.list_items()[0].detail, "box · Key not trusted yet");
  // The first question used up the mark set by the start, so the same waiting state now yields
  // nothing.
  EXPECT_TRUE(page.pending_effect().is_none()) << "the question is asked once per start";

  // Presses Trust the way the app would, by handing the prompt's own action and selection back to
  // the page.
  const auto& trust = std::get<PromptAction::RunPageAction>(asked->action.value);
  (void)page.handle_action(trust.action, trust.selection);
  ASSERT_TRUE(row_says(page, "box · On")) << page.list_items()[0].detail;
  // Checks that the key was really written to the file. Entries for a port other than 22 are
  // stored as [host]:port, so the lookup uses that form.
  EXPECT_NE(test_support::run_command("ssh-keygen -F '[127.0.0.1]:" + std::to_string(server_.port()) + "' -f " +
                                      (home_.path() / ".ssh/known_hosts").string())
                .find("ssh-ed25519"),
            std::string::npos);

  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  // A body that comes back through the local port proves that the forward carries data, not just
  // that its state says On.
  EXPECT_EQ(test_support::run_command("curl -s --max-time 10 " + url + "/hello.txt"), "hello through the page\n");
  AppAction browse = page.handle_action(forward_page_action(code::kOpenInBrowser), 0);
  const auto& launch = std::get<AppAction::Launch>(browse.value);
  EXPECT_EQ(launch.request.applet, Applet::Browser);
  EXPECT_EQ(launch.request.address, url);

  // Stop All is added after Add, so it is the last button while something runs.
  ASSERT_EQ(page.buttons().back().label, "Stop All");
  (void)page.handle_action(page.buttons().back().action, std::nullopt);
  EXPECT_TRUE(row_says(page, "box · Off"));
  // The one button left is Add, which depends on there being a server and not on the forwards.
  EXPECT_EQ(page.buttons().size(), 1u) << "no Stop All once nothing runs";
}

TEST_F(ForwardsPageSshdTest, AChangedHostKeyAsksTheChangedKeyQuestion) {
  // Another key saved under the sshd's address makes the key it presents a changed one rather than
  // an unknown one.
  const std::string other = test_support::public_line(test_support::make_key(home_.path(), "other"));
  home_.write(".ssh/known_hosts", "[127.0.0.1]:" + std::to_string(server_.port()) + " " + other + "\n");
  ForwardsPage page(services_, std::nullopt);
  (void)save_and_start(page);
  std::optional<AppAction::Prompt> asked = question(page);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "SSH host key differs from the saved one");
  EXPECT_EQ(asked->button, "Trust new key");
  // The row says so too, not that the key is merely new.
  EXPECT_EQ(page.list_items()[0].detail, "box · SSH host key differs from the saved one");
}

TEST_F(ForwardsPageSshdTest, AServerThatWantsAPasswordOpensTheSignInPageAndSigningInStartsTheForward) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  test_support::Sshd password_server(test_support::pam_password_options());
  ASSERT_TRUE(password_server.running()) << password_server.log();
  home_.write(".ssh/config", "Host box\n  HostName 127.0.0.1\n  Port " + std::to_string(password_server.port()) +
                                 "\n  User " + user->name + "\n  IdentitiesOnly yes\n");
  // The server's key is already known, so no host-key question comes up and the sign-in is the
  // first thing the forward waits for.
  home_.write(".ssh/known_hosts", password_server.known_hosts_line() + "\n");
  ForwardsPage page(services_, std::nullopt);
  const std::uint16_t port = save_and_start(page);

  std::unique_ptr<Page> opened = pushed_page(page);
  auto* sign_in = dynamic_cast<SignInPage*>(opened.get());
  ASSERT_NE(sign_in, nullptr) << "no sign-in page; the row says " << page.list_items()[0].detail;
  EXPECT_EQ(sign_in->title(), "Sign in to box");
  // As with the key question, opening the page used up the mark of that start.
  EXPECT_TRUE(page.pending_effect().is_none()) << "the sign-in page opens once per start";

  // Closing it without signing in starts nothing.
  page.on_resume();
  // The flag of the closed page was still false, so on_resume() started nothing and the row keeps
  // its state.
  EXPECT_EQ(page.list_items()[0].detail, "box · Not signed in");

  (void)page.handle_action(forward_page_action(code::kStart), 0);
  // The new start set the mark again, which is what allows a second sign-in page.
  opened = pushed_page(page);
  sign_in = dynamic_cast<SignInPage*>(opened.get());
  ASSERT_NE(sign_in, nullptr);
  ASSERT_TRUE(base::text_field_insert_text(*sign_in->text_field_mut(0), user->password));
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(
      sign_in->handle_action(sign_in->buttons()[0].action, std::nullopt).value));
  // This time the page has set its flag, so on_resume() starts the waiting forward without another
  // command.
  page.on_resume();
  ASSERT_TRUE(row_says(page, "box · On")) << page.list_items()[0].detail << "\n" << password_server.log();
  EXPECT_EQ(test_support::run_command("curl -s --max-time 10 http://127.0.0.1:" + std::to_string(port) + "/hello.txt"),
            "hello through the page\n");
}

TEST_F(ForwardsPageSshdTest, DeletingASavedServerStopsAndRemovesItsForwards) {
  // With the key known and a client key in the profile, the forward reaches On without asking
  // anything.
  home_.write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
  transport::ServerProfile profile;
  profile.name = "web";
  profile.host = "127.0.0.1";
  profile.user = "root";
  profile.port = server_.port();
  profile.sign_in = transport::SignInChoice::Key;
  profile.key_path = server_.client_key().string();
  ASSERT_TRUE(services_->catalog().save_server(profile));
  // The id is worked out from the name alone, so a server saved again as "web" gets the same id.
  // Forwards left behind would therefore turn up under it, which the end of this test rules out.
  const std::uint64_t id = ssh_client::server_id_of("web");
  const auto web = services_->find_server(id);
  ASSERT_TRUE(web);
  ForwardsPage page(services_, *web);
  const std::uint16_t port = save_and_start(page);
  // The page is scoped to one server, so the row reads "On" and not "web · On".
  ASSERT_TRUE(row_says(page, "On")) << page.list_items()[0].detail << "\n" << server_.log();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/hello.txt";
  ASSERT_EQ(test_support::run_command("curl -s --max-time 10 " + url), "hello through the page\n");

  auto form = open_server_form(services_, id);
  ASSERT_TRUE(form && *form);
  AppAction asked = (*form)->handle_action(PageAction{kServerFormFamily, server_form_action::kDelete}, std::nullopt);
  const auto& confirmed = std::get<PromptAction::RunPageAction>(std::get<AppAction::Prompt>(asked.value).action.value);
  // Deleting takes two steps: the first action returns a question, and the action inside that
  // question does the work.
  AppAction removed = (*form)->handle_action(confirmed.action, confirmed.selection);
  ASSERT_TRUE(std::holds_alternative<AppAction::CloseThen>(removed.value)) << (*form)->banner().value_or(Banner{}).text;

  const auto left = services_->forwards().list_forwards();
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->empty()) << "the deleted server's forwards stayed saved";
  // The saved entries are gone at once, but the running forward may take a moment to end, so its
  // count is polled.
  EXPECT_TRUE(test_support::wait_until([&] { return services_->forwards().active_forward_count() == 0; }, 20s, 20ms));
  // Asks the old port again: nothing may still answer there with the page's text.
  EXPECT_NE(test_support::run_command("curl -s --max-time 5 " + url), "hello through the page\n");
  page.on_resume();
  EXPECT_TRUE(page.list_items().empty());

  // A new server of that name inherits nothing.
  ASSERT_TRUE(services_->catalog().save_server(profile));
  // Looks the server up again under the old id and opens a fresh page, so no rows can come from
  // the earlier page's memory.
  ForwardsPage again(services_, *services_->find_server(id));
  EXPECT_TRUE(again.list_items().empty());
}

}  // namespace
}  // namespace vexa::app
