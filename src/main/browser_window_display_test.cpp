// A browser tab in the real window: the address typed into its bar is loaded, and the bar's
// buttons, reached by Tab from the field, go back. Each page has a colour of its own.
#include "app/launcher.h"
#include "host/testing/app_window.h"
#include "ssh_client/testing/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vexa::main {
namespace {

class BrowserWindowTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void key(const std::string& keys) {
    AppWindow::key(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Most of the window shows the page's colour.
  bool shows(const host::testing::PixelTest& colour) {
    return wait_for_screen([&](const host::testing::Screenshot& shot) {
      return shot.count(colour) > shot.width * shot.height / 2;
    });
  }
  std::string url(const std::string& page) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/" + page;
  }

  std::filesystem::path site_ = (std::filesystem::create_directories(dir_ / "site"), dir_ / "site");
  test_support::HttpServer server_{site_};
};

TEST_F(BrowserWindowTest, TheAddressBarLoadsWhatIsTypedAndItsBackButtonGoesBack) {
  std::ofstream(site_ / "one.html") << "<title>Page One</title><body style='background:#3366cc'>one</body>";
  std::ofstream(site_ / "two.html") << "<title>Page Two</title><body style='background:#cc6633'>two</body>";
  const host::testing::PixelTest one = host::testing::near_color(0x33, 0x66, 0xcc);
  const host::testing::PixelTest two = host::testing::near_color(0xcc, 0x66, 0x33);
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::Browser))}))
      << vexa_->take_err();
  std::this_thread::sleep_for(std::chrono::seconds(2));

  key("ctrl+l");
  type(url("one.html"));
  key("Return");
  ASSERT_TRUE(shows(one)) << vexa_->take_err();

  // The field's text is selected when it takes focus: what is typed replaces it.
  key("ctrl+l");
  type(url("two.html"));
  key("Return");
  ASSERT_TRUE(shows(two));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  keep_screenshot("browser_bar");

  // Shift+Tab from the field: reload, then back (forward is disabled); Return goes back.
  key("ctrl+l");
  key("shift+Tab");
  key("shift+Tab");
  key("Return");
  EXPECT_TRUE(shows(one));
}

}  // namespace
}  // namespace vexa::main
