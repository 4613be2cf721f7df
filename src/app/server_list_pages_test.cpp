// The home and Files lists of the servers of a temporary HOME's OpenSSH configuration: what each
// shows in either mode and what activating a row hands the App.
#include "app/ssh/server_list_pages.h"

#include <gtest/gtest.h>

#include "app/model/app_action.h"
#include "app/ssh/ssh_servers_page.h"
#include "app/ssh/testing/server_readings.h"
#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

class ServerListPagesTest : public ::testing::Test {
 protected:
  const std::shared_ptr<transport::SshServices>& services() const { return readings_.services(); }
  test_support::TempDir home_;
  testing::ServerReadings readings_{home_.path()};
};

const LaunchRequest* launched(const AppAction& action) {
  const auto* then = std::get_if<AppAction::CloseThen>(&action.value);
  return then != nullptr ? std::get_if<LaunchRequest>(&then->next) : nullptr;
}

TEST_F(ServerListPagesTest, TheDesktopHomePageListsNothingAndThePhoneOneTheServers) {
  home_.write(".ssh/config", "Host box\n  HostName 127.0.0.1\n  User root\n");
  HomePage plain(services(), true);
  EXPECT_EQ(plain.title(), "Home");
  EXPECT_TRUE(plain.list_items().empty());
  EXPECT_EQ(plain.empty_message(), "Press + to open a session");
  EXPECT_TRUE(plain.buttons().empty());

  HomePage phone(services(), false);
  EXPECT_EQ(phone.empty_message(), "Reading the SSH configuration…");
  ASSERT_TRUE(readings_.deliver(phone));
  EXPECT_EQ(phone.title(), "Servers");
  ASSERT_EQ(phone.list_items().size(), 1U);
  EXPECT_EQ(phone.list_items()[0].subtitle, "SSH");
  const AppAction opened = phone.handle_action(phone.item_action(0), 0);
  ASSERT_NE(launched(opened), nullptr);
  EXPECT_EQ(launched(opened)->applet, Applet::Terminal);
  EXPECT_TRUE(phone.handle_action(phone.item_action(0), 3).is_none());

  // A catalog that cannot list leaves the list empty without a banner.
  testing::ServerReadings no_home(std::nullopt);
  HomePage missing(no_home.services(), false);
  ASSERT_TRUE(no_home.deliver(missing));
  EXPECT_TRUE(missing.list_items().empty());
  EXPECT_FALSE(missing.banner());
}

TEST_F(ServerListPagesTest, FilesRowsOpenTheFolderBrowserOrSayWhyNot) {
  home_.write(".ssh/config", "Host box\n  HostName 127.0.0.1\n  User root\n");
  FilesPage page(services());
  ASSERT_TRUE(readings_.deliver(page));
  EXPECT_EQ(page.title(), "Files");
  ASSERT_EQ(page.list_items().size(), 1U);
  EXPECT_EQ(page.list_items()[0].subtitle, "SFTP");
  EXPECT_EQ(page.item_menu(0).size(), 3U);
  const AppAction files = page.handle_action(page.item_action(0), 0);
  ASSERT_NE(launched(files), nullptr);
  EXPECT_EQ(launched(files)->applet, Applet::RemoteFiles);
  EXPECT_TRUE(page.handle_action(page.item_action(0), 1).is_none());
  EXPECT_FALSE(page.banner());

  // A server without a way to sign in is named, not opened.
  const transport::ServerListEntry nokey{"nokey", "ann", "127.0.0.1", 7, 22, false};
  const auto refused = server_row_action(services(), {}, ServersAction::Files, nokey);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("has no way to sign in yet"), std::string::npos) << refused.error();

  // Without a home folder the catalog cannot list: the banner says why.
  testing::ServerReadings no_home(std::nullopt);
  FilesPage missing(no_home.services());
  ASSERT_TRUE(no_home.deliver(missing));
  EXPECT_TRUE(missing.list_items().empty());
  ASSERT_TRUE(missing.banner());
  EXPECT_EQ(missing.empty_message(), "No saved servers yet.");
}

}  // namespace
}  // namespace vexa::app
