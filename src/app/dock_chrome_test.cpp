// The tab band through the App over fake shells and the recording renderer: the application
// menu button opens the settings list under itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "app/settings_pages.h"
#include "app/testing/shell_app.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {
namespace {

class DockChromeTest : public testing::ShellApp {
 protected:
  DockChromeTest() : ShellApp(true) { register_settings_pages(*app_); }
  void paint() { app_->handle_window_event(WindowEvent::Paint{}); }
  void click(double x, double y) {
    mouse(PointerKind::LeftButton, false, x, y);
    mouse(PointerKind::LeftButton, true, x, y);
  }
};

TEST_F(DockChromeTest, TheApplicationMenuButtonOpensTheSettingsListUnderItself) {
  paint();
  const render::TabBarLayout& layout = app_->tab_layouts().at(0).second;
  ASSERT_TRUE(layout.home);
  const render::PixelRect button = *layout.home;
  EXPECT_LE(button.x + button.width, layout.tabs.at(0).rect.x);
  click(button.x + button.width / 2.0, button.y + button.height / 2.0);
  ASSERT_TRUE(app_->menu().has_value());
  EXPECT_EQ(app_->menu()->anchor, button);
  std::vector<std::string> titles;
  for (const MenuItem& item : app_->menu()->items) titles.push_back(item.label);
  for (const char* page : {"Theme", "Terminal", "Shortcuts", "About"}) {
    EXPECT_NE(std::find(titles.begin(), titles.end(), page), titles.end()) << page;
  }
  // Its first entry opens the Theme page.
  EXPECT_TRUE(app_->activate_menu_item(0));
  deliver_events();
  ASSERT_NE(app_->current_page(), nullptr);
}

}  // namespace
}  // namespace vexa::app
