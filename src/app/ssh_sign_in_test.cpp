// The user's way to a server against a real sshd on loopback: the servers page lists the Host
// entries, Connect opens the tab, the host-key question and the sign-in page come from the SSH
// services' events, and answering them reconnects the tab until its shell runs.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/input/access_keys.h"
#include "app/model/page_record.h"
#include "app/pages/prompt_dialog.h"
#include "app/ssh/remote_file_viewer.h"
#include "app/ssh/remote_files_opener.h"
#include "app/ssh/remote_folder_page.h"
#include "app/ssh/remote_name_form.h"
#include "app/ssh/ssh_prompts.h"
#include "app/ssh/ssh_servers_page.h"
#include "app/start_app.h"
#include "app/testing/run_app.h"
#include "app/testing/screen_rows.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/peer_missing.h"
#include "base/testing/temp_dir.h"
#include "base/text.h"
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
    app_ = std::make_unique<AppCore>(std::move(parts), services_);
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

  SignInPage* sign_in_page() {
    PageRecord* page = app_->current_page();
    return page != nullptr ? dynamic_cast<SignInPage*>(page->page.get()) : nullptr;
  }
  void sign_in_with(const std::string& password) {
    ASSERT_TRUE(run_until([&] { return sign_in_page() != nullptr; }));
    SignInPage& page = *sign_in_page();
    EXPECT_FALSE(page.banner()) << "nothing was refused before the page asked";
    ASSERT_TRUE(base::text_field_insert_text(*page.text_field_mut(0), password));
    ASSERT_TRUE(app_->run_page_action(page.buttons()[0].action, std::nullopt));
  }

  bool run_until(const std::function<bool()>& done) { return testing::run_app_until(*app_, *time_, done); }
  bool prompt_titled(const std::string& title) {
    return app_->prompt() != nullptr && app_->prompt()->title == title;
  }
  bool exited() { return app_->active_session().transport && app_->active_session().transport->exited(); }
  bool changed_key_asked() { return prompt_titled("SSH host key differs from the saved one") && exited(); }
  // A question waiting for the user is no failure: the tab behind it shows none.
  void expect_no_failure_behind(const char* what) {
    const std::optional<session::SessionNotice>& shown = app_->active_session().tracked_target;
    // The end's notice replaces the "Connecting" one.
    ASSERT_TRUE(run_until([&] {
      return shown && shown->text != base::text(base::TextId::NoticeConnecting);
    })) << what;
    EXPECT_NE(shown->tone, session::NoticeTone::Failure)
        << what << ": " << shown->text << " / " << shown->detail.value_or("");
  }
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
  std::unique_ptr<AppCore> app_;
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
  expect_no_failure_behind("unknown key");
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
  expect_no_failure_behind("nothing was asked yet");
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
  expect_no_failure_behind("changed key");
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

// A password-only server met by the folder browser or the file viewer asks for the password on
// the sign-in page, and the page goes on with it once given.
TEST_F(SshSignInTest, TheFileBrowserAndTheViewerAskForThePasswordAndGoOn) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  test_support::Sshd server(test_support::pam_password_options());
  ASSERT_TRUE(server.running()) << server.log();
  home_.write(".ssh/known_hosts", server.known_hosts_line() + "\n");
  using Server = std::shared_ptr<transport::TransferServer>;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Page>(Server)> open;
    std::function<bool(const Page&)> went_on;
  };
  const Case cases[] = {
      {"viewer",
       [](Server box) {
         ssh_client::RemoteEntry file;
         file.name = "hostname";
         file.path = "/etc/hostname";
         return std::make_unique<RemoteFileViewer>(box, std::move(file));
       },
       [](const Page& page) { return page.text_document() != nullptr; }},
      {"browser",
       [this](Server box) {
         return std::make_unique<RemoteFolderPage>(box, base::clock_new(time_));
       },
       [](const Page& page) {
         return static_cast<const RemoteFolderPage&>(page).location().path.has_value();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh App each: the server's file worker would keep the first one's connection.
    start(server, user->name, "");
    auto target = services_->catalog().resolve_server(ssh_client::server_id_of("box"));
    ASSERT_TRUE(target) << target.error();
    ASSERT_TRUE(app_->push_page(c.open(transfer_server(*target, "box", services_))));
    const Page* asker = app_->current_page()->page.get();
    ASSERT_TRUE(run_until([&] { return sign_in_page() != nullptr || asker->banner(); }))
        << server.log();
    EXPECT_FALSE(asker->banner()) << asker->banner()->text;
    sign_in_with(user->password);
    ASSERT_EQ(app_->current_page()->page.get(), asker);
    ASSERT_TRUE(run_until([&] { return c.went_on(*asker) || asker->banner(); })) << server.log();
    EXPECT_FALSE(asker->banner()) << asker->banner()->text;
    TearDown();
  }
}

// The new-folder and rename form asks for the password the same way and then makes its change;
// leaving the sign-in page keeps the form with the typed name, and the next Save asks again.
TEST_F(SshSignInTest, TheNameFormAsksForThePasswordAndMakesItsChange) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  const passwd* account = ::getpwnam(user->name.c_str());
  ASSERT_NE(account, nullptr);
  test_support::Sshd server(test_support::pam_password_options());
  ASSERT_TRUE(server.running()) << server.log();
  home_.write(".ssh/known_hosts", server.known_hosts_line() + "\n");
  // A folder of the test user's own, under one it may pass through.
  test_support::TempDir outer;
  const std::filesystem::path folder = outer.path() / "theirs";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(::chmod(outer.path().c_str(), 0711), 0);
  ASSERT_EQ(::chown(folder.c_str(), account->pw_uid, account->pw_gid), 0);
  { std::ofstream(folder / "old.txt") << "x"; }
  struct Case {
    const char* name;
    std::function<std::unique_ptr<RemoteNameForm>(std::shared_ptr<transport::TransferServer>,
                                                  RemoteNameForm::Finished)>
        open;
    const char* typed;
    const char* not_signed_in;
  };
  const Case cases[] = {
      {"new folder",
       [&](auto box, auto finished) {
         return std::make_unique<RemoteNameForm>(box, folder.string(), std::vector<std::string>{},
                                                 finished);
       },
       "made", "Couldn't create folder: Sign in to box"},
      {"rename",
       [&](auto box, auto finished) {
         ssh_client::RemoteEntry file;
         file.name = "old.txt";
         file.path = (folder / "old.txt").string();
         file.kind = ssh_client::RemoteEntryKind::File;
         return std::make_unique<RemoteNameForm>(
             box, folder.string(), std::vector<std::string>{"old.txt"}, file, finished);
       },
       "renamed.txt", "Couldn't rename file: Sign in to box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(server, user->name, "");
    auto target = services_->catalog().resolve_server(ssh_client::server_id_of("box"));
    ASSERT_TRUE(target) << target.error();
    auto finished = std::make_shared<std::optional<std::string>>();
    ASSERT_TRUE(app_->push_page(c.open(transfer_server(*target, "box", services_), finished)));
    auto* form = static_cast<RemoteNameForm*>(app_->current_page()->page.get());
    base::text_field_set_text(*form->text_field_mut(0), c.typed);
    const PageAction save = form->buttons()[0].action;
    ASSERT_TRUE(app_->run_page_action(save, std::nullopt));
    ASSERT_TRUE(run_until([&] { return sign_in_page() != nullptr || form->banner(); }))
        << server.log();
    ASSERT_FALSE(form->banner()) << form->banner()->text;

    ASSERT_TRUE(app_->page_navigate_back());
    ASSERT_EQ(app_->current_page()->page.get(), form);
    EXPECT_EQ(base::text_field_text(*form->text_field_mut(0)), c.typed);
    ASSERT_TRUE(form->banner());
    EXPECT_EQ(form->banner()->text, c.not_signed_in);

    ASSERT_TRUE(app_->run_page_action(save, std::nullopt));
    sign_in_with(user->password);
    ASSERT_TRUE(run_until([&] { return finished->has_value() || form->banner(); })) << server.log();
    EXPECT_EQ(*finished, c.typed) << (form->banner() ? form->banner()->text : "");
    EXPECT_TRUE(std::filesystem::exists(folder / c.typed));
    TearDown();
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "old.txt"));
}

}  // namespace
}  // namespace vexa::app
