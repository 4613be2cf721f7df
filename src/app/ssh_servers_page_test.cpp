// The servers page on a temporary HOME's OpenSSH configuration: its rows and texts, reloads, what
// activating a row hands the App, and in the App its reading off the UI thread.
#include "app/ssh/ssh_servers_page.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/page_record.h"
#include "app/ssh/testing/server_readings.h"
#include "app/start_app.h"
#include "app/testing/run_app.h"
#include "base/fake_time_source.h"
#include "base/markup.h"
#include "base/runtime_thread.h"
#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

TEST(ServerEntryTest, AddressesFollowTheUserTheHostAndThePort) {
  struct Case {
    const char* user;
    const char* host;
    std::uint16_t port;
    const char* text;
  };
  const Case cases[] = {
      {"ann", "box", 22, "ann@box"},
      {"ann", "box", 2222, "ann@box:2222"},
      {"", "box", 22, "box"},
      {"ann", "fe80::1", 22, "ann@[fe80::1]"},
      {"", "fe80::1", 2200, "[fe80::1]:2200"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_endpoint_text(c.user, c.host, c.port), c.text);
  transport::ServerListEntry entry{"box", "ann", "box", 1, 22, false};
  EXPECT_EQ(server_entry_detail(entry), "Sign-in missing \u00b7 ann@box");
  entry.can_sign_in = true;
  EXPECT_EQ(server_entry_detail(entry), "ann@box");
}

class ServersPageTest : public ::testing::Test {
 protected:
  void write_config(const std::string& text) { home_.write(".ssh/config", text); }
  const std::shared_ptr<transport::SshServices>& services() const { return readings_.services(); }
  std::filesystem::path config() const { return home_.path() / ".ssh" / "config"; }

  test_support::TempDir home_;
  testing::ServerReadings readings_{home_.path()};
};

TEST_F(ServersPageTest, ServersAreAddedHereSoThePageNamesNoConfigurationFile) {
  write_config("# nothing yet\n");
  ServersPage page(services(), config());
  ASSERT_TRUE(readings_.deliver(page));
  EXPECT_EQ(page.title(), "Servers");
  EXPECT_TRUE(page.list_items().empty());
  EXPECT_EQ(page.empty_message(), "No servers yet. Add one to reach it over SSH and SFTP.");
  EXPECT_FALSE(page.description());
  ASSERT_EQ(page.buttons().size(), 2U);
  EXPECT_EQ(page.buttons()[1].label, "Add Server");
  AppAction add = page.handle_action(page.buttons()[1].action, std::nullopt);
  const auto* form = std::get_if<AppAction::PushPage>(&add.value);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->title(), "Server");
  EXPECT_EQ(page.buttons()[0].label, "Known Hosts");
  AppAction known = page.handle_action(page.buttons()[0].action, std::nullopt);
  const auto* pushed = std::get_if<AppAction::PushPage>(&known.value);
  ASSERT_NE(pushed, nullptr);
  EXPECT_EQ(pushed->page->title(), "Known Hosts");

  write_config("Host box\n  HostName 127.0.0.1\n  Port 2222\n  User root\n");
  page.on_resume();
  ASSERT_TRUE(readings_.deliver(page));
  ASSERT_EQ(page.list_items().size(), 1U);
  EXPECT_EQ(page.list_items()[0].title, "box");
  EXPECT_EQ(page.list_items()[0].detail, "root@127.0.0.1:2222");
  EXPECT_FALSE(page.description());
  const std::vector<MenuEntry> menu = page.item_menu(0);
  ASSERT_EQ(menu.size(), 4U);
  EXPECT_EQ(menu[0].label, "Terminal");
  EXPECT_EQ(menu[1].label, "Files");
  EXPECT_EQ(menu[2].label, "Port Forwarding");
  EXPECT_EQ(menu[3].label, "Edit");
  // A server of the user's own file is not edited here.
  EXPECT_TRUE(std::holds_alternative<AppAction::None>(page.handle_action(menu[3].action, 0).value));
  EXPECT_EQ(page.banner()->text, "box is set up in " + config().string() + ". Change it there.");
  AppAction forwards = page.handle_action(menu[2].action, 0);
  const auto* scoped = std::get_if<AppAction::PushPage>(&forwards.value);
  ASSERT_NE(scoped, nullptr);
  EXPECT_EQ(scoped->page->title(), "Port Forwarding \u00b7 box");
}

// The row opens from the reading that listed it: the configuration is not read again.
TEST_F(ServersPageTest, ActivatingARowLaunchesAnSshTerminalForIt) {
  write_config("Host box\n  HostName 127.0.0.1\n  Port 2222\n  User root\n");
  ServersPage page(services(), config());
  ASSERT_TRUE(readings_.deliver(page));
  ASSERT_EQ(page.servers().size(), 1U);
  std::filesystem::remove(config());
  AppAction answer = page.handle_action(page.item_action(0), 0);
  const auto* then = std::get_if<AppAction::CloseThen>(&answer.value);
  ASSERT_NE(then, nullptr);
  const auto* launch = std::get_if<LaunchRequest>(&then->next);
  ASSERT_NE(launch, nullptr);
  EXPECT_EQ(launch->applet, Applet::Terminal);
  EXPECT_EQ(launch->title, "box");
  ASSERT_TRUE(launch->target);
  const SshLaunch& target = std::get<SshLaunch>(*launch->target);
  EXPECT_EQ(target->host, "127.0.0.1");
  EXPECT_EQ(target->port, 2222);
  EXPECT_TRUE(page.handle_action(page.item_action(0), 5).is_none()) << "a row past the end does nothing";

  // Files from the row's menu opens the remote folder browser for the same server.
  AppAction files = page.handle_action(page.item_menu(0)[1].action, 0);
  const auto* files_then = std::get_if<AppAction::CloseThen>(&files.value);
  ASSERT_NE(files_then, nullptr);
  const auto* files_launch = std::get_if<LaunchRequest>(&files_then->next);
  ASSERT_NE(files_launch, nullptr);
  EXPECT_EQ(files_launch->applet, Applet::RemoteFiles);
  ASSERT_TRUE(files_launch->target);
  EXPECT_EQ(std::get<SshLaunch>(*files_launch->target)->host, "127.0.0.1");
}

TEST_F(ServersPageTest, FailuresShowInTheBannerAndKeepTheRows) {
  write_config("Host box\n  HostName 127.0.0.1\nHost piped\n  ProxyCommand nc %h %p\n");
  ServersPage page(services(), config());
  ASSERT_TRUE(readings_.deliver(page));
  ASSERT_EQ(page.servers().size(), 2U);
  const std::size_t piped = page.servers()[0].name == "piped" ? 0 : 1;
  EXPECT_TRUE(page.handle_action(page.item_action(piped), piped).is_none());
  ASSERT_TRUE(page.banner());
  EXPECT_NE(page.banner()->text.find("ProxyCommand"), std::string::npos) << page.banner()->text;
  EXPECT_EQ(page.banner()->tone, Banner::kWarning);

  // No home folder: the catalog cannot list, and says so.
  testing::ServerReadings no_home(std::nullopt);
  ServersPage missing(no_home.services(), "~/.ssh/config");
  ASSERT_TRUE(no_home.deliver(missing));
  ASSERT_TRUE(missing.banner());
  EXPECT_TRUE(missing.list_items().empty());
}

// In the App the page shows at once, reading: the UI thread opens no configuration file. Its rows,
// and the refusal of a file too large to read, come later as the event of the worker that read it.
TEST(ServersPageInTheApp, ShowsAtOnceAndTakesTheReadingAsAnEvent) {
  test_support::TempDir home;
  home.write(".ssh/config", "Host box\n  HostName 127.0.0.1\nInclude big.conf\n");
  ASSERT_EQ(::truncate(home.write(".ssh/big.conf", "Host big\n").c_str(), off_t{200} << 20), 0);
  auto time = std::make_shared<base::FakeTimeSource>();
  auto platform = std::make_unique<FakePlatformServices>();
  std::vector<FakeShell> shells;
  serve_fake_shells(*platform, shells);
  AppParts parts = fake_app_parts(time, std::make_shared<FakeWindowHandle>(), std::move(platform));
  auto services =
      transport::SshServices::create_with_home(home.path(), "ann", ssh_event_sink(parts.sender));
  AppCore app(std::move(parts), services);
  app.window_state().client_width = 800;
  app.window_state().client_height = 600;
  register_ssh_pages(app);
  app.open_initial_session(fake_shell_request());

  LaunchRequest servers;
  servers.applet = Applet::Servers;
  ASSERT_TRUE(app.launch(servers));
  ASSERT_NE(app.current_page(), nullptr);
  auto* page = dynamic_cast<ServersPage*>(app.current_page()->page.get());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->list_items().empty());
  EXPECT_TRUE(page->is_refreshing());
  EXPECT_EQ(page->empty_message(), "Reading the SSH configuration\u2026");

  ASSERT_TRUE(testing::run_app_until(app, *time, [&] { return !page->is_refreshing(); }));
  ASSERT_EQ(page->list_items().size(), 1U);
  EXPECT_EQ(page->list_items()[0].title, "box");
  EXPECT_EQ(app.current_page()->focused_row, 0U)
      << "the first row has the focus, as when the rows are there at once";
  ASSERT_TRUE(page->banner());
  EXPECT_EQ(page->banner()->text,
            (home.path() / ".ssh/big.conf").string() + " was not read: it is larger than 1 MiB");
  EXPECT_EQ(page->banner()->tone, Banner::kWarning);
  EXPECT_TRUE(base::wait_for_runtime_threads(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vexa::app
