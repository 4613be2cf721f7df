// A browser tab in the real window: the address typed into its bar is loaded, and the bar's
// buttons, reached by Tab from the field, go back; the tab's menu hides the bar. Each page has
// a colour of its own. The browser settings page saves into the settings file and clears the
// browser's data.
#include "app/model/launcher.h"
#include "host/testing/app_window.h"
#include "ssh_client/testing/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vexa::main {
namespace {

class BrowserWindowTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  // Clicks there, then waits for what the click changed to be drawn and to hold still.
  void click_and_settle(int x, int y, const std::string& button = "1") {
    const host::testing::Screenshot before = screenshot();
    click(x, y, button);
    wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; });
    wait_for_still_screen();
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
  wait_for_still_screen();

  key("ctrl+l");
  type(url("one.html"));
  key("Return");
  ASSERT_TRUE(shows(one)) << vexa_->take_err();

  // The field's text is selected when it takes focus: what is typed replaces it.
  key("ctrl+l");
  type(url("two.html"));
  key("Return");
  ASSERT_TRUE(shows(two));
  wait_for_still_screen();
  keep_screenshot("browser_bar");

  // Shift+Tab from the field: reload, then back (forward is disabled); Return goes back.
  key("ctrl+l");
  key("shift+Tab");
  key("shift+Tab");
  key("Return");
  EXPECT_TRUE(shows(one));

  // The tab's menu hides the bar: the page takes its band.
  click_and_settle(200, 16, "3");
  keep_screenshot("browser_tab_menu");
  key("Down");
  key("Return");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& shot) {
    return shot.count_in(0, 36, shot.width, 60, one) > shot.width * 20;
  })) << "the bar's band still shows";
  keep_screenshot("browser_bar_hidden");
}

TEST_F(BrowserWindowTest, TheBrowserSettingsPageSavesAndClearsData) {
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO,
                     {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::EdgeSettings))},
                     "[theme]\npreset=Black\n[edge.privacy]\ntracking-prevention=strict\n"))
      << vexa_->take_err();
  const auto ini = [&] {
    std::ifstream in(settings_file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  wait_for_still_screen();
  keep_screenshot("browser_settings");
  // Restore All puts Balanced in the form (and "Pending changes." above it); Save writes it.
  click_and_settle(534, 521);
  keep_screenshot("browser_settings_restored");
  click(429, 550);
  EXPECT_TRUE(wait_until([&] { return ini().find("tracking-prevention=balanced") != std::string::npos; }))
      << ini();
  // Clear Data ("c") asks first; Return confirms.
  const host::testing::Screenshot before = screenshot();
  key("c");
  wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; });
  wait_for_still_screen();
  keep_screenshot("browser_settings_clear_question");
  key("Return");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; }));
  wait_for_still_screen();
  keep_screenshot("browser_settings_cleared");
}

}  // namespace
}  // namespace vexa::main
