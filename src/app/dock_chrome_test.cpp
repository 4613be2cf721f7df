// The tab band through the App over fake shells and the recording renderer: the application
// menu button opens Quick access and the settings list under itself, a split glides into place
// and a new look fades in over the old one; frames keep coming, a frame interval apart, until
// each has settled.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_core.h"
#include "app/fakes/fake_platform_services.h"
#include "app/pages/focus_list.h"
#include "app/pages/menu_model.h"
#include "app/pages/settings_pages.h"
#include "app/testing/shell_app.h"
#include "render/tab_bar_layout.h"
#include "render/testing/recording_backend.h"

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
  // Frames painted, 20 ms apart, while the App asks for more; how many.
  int frames_until_still() {
    int n = 0;
    for (; n < 100; ++n) {
      paint();
      time_->advance(base::Duration::from_millis(20));
      window_->redraw_requests = 0;
      app_->tick(time_->monotonic_now());
      if (window_->redraw_requests == 0) break;
    }
    return n;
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
  // Quick access with the palette's keys, then the settings pages under a heading that cannot
  // be chosen; the first page is the Theme page.
  const std::vector<MenuItem>& items = app_->menu()->items;
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].label, "Quick access…");
  EXPECT_EQ(items[0].shortcut, app_->shortcut_label(CommandId::PaletteOpen));
  EXPECT_TRUE(items[0].shortcut.has_value());
  EXPECT_EQ(items[1].label, "Settings");
  EXPECT_FALSE(items[1].enabled);
  EXPECT_TRUE(std::holds_alternative<MenuAction::Heading>(items[1].action.value));
  EXPECT_EQ(items[2].label, "Theme");
  EXPECT_FALSE(app_->activate_menu_item(1)) << "the heading";
  EXPECT_TRUE(app_->activate_menu_item(2));
  deliver_events();
  ASSERT_NE(app_->current_page(), nullptr);

  click(button.x + button.width / 2.0, button.y + button.height / 2.0);
  ASSERT_TRUE(app_->menu().has_value());
  EXPECT_TRUE(app_->activate_menu_item(0));
  ASSERT_TRUE(app_->focus_list().is_open()) << "Quick access opens the palette";
  EXPECT_EQ(app_->focus_list().state()->mode, FocusListMode::Commands);
}

// The wheel over a strip with more tabs than it shows scrolls the strip, not the terminal: a
// notch by a tab, a touchpad by its columns; over a strip that shows every tab it goes on.
TEST_F(DockChromeTest, TheWheelOverAnOverflowingStripScrollsIt) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "line\r\n";
  output(0, lines);
  paint();
  const auto strip = [&] { return app_->tab_layouts().at(0).second; };
  const auto wheel = [&](WindowEvent::Wheel turn) {
    const render::PixelRect bar = strip().rect;
    mouse(PointerKind::Moved, false, bar.x + bar.width / 2.0, bar.y + bar.height / 2.0);
    app_->handle_window_event(turn);
    paint();
  };
  const auto viewport = [&] { return active().terminal->scrollbar().value().offset; };
  const std::uint64_t bottom = viewport();
  wheel({WheelUnit::Steps, 0, 1});
  EXPECT_NE(viewport(), bottom) << "a strip that shows every tab passes the wheel on";

  for (int i = 0; i < 12; ++i) app_->new_tab_command();
  paint();
  ASSERT_GT(strip().max_scroll, 0) << "the strip overflows";
  app_->focus_session({}, 0);
  paint();
  ASSERT_EQ(strip().scroll, 0);
  const std::uint64_t shown = viewport();
  wheel({WheelUnit::Steps, 0, -1});
  EXPECT_EQ(strip().scroll, strip().visible.front().width) << "a notch toward the end";
  EXPECT_EQ(viewport(), shown) << "the terminal did not scroll";
  wheel({WheelUnit::Pixels, 0, 5});
  wheel({WheelUnit::Pixels, 0, 5});
  EXPECT_EQ(strip().scroll, strip().visible.front().width - 1) << "ten pixels, one 8-pixel column";
  wheel({WheelUnit::Steps, 1000, 0});
  EXPECT_EQ(strip().scroll, 0) << "to the left, stopped at the start";
  EXPECT_EQ(viewport(), shown);
}

// The sessions button comes with a second session, shows how many wait in its badge, and
// opens and closes the session list; the taskbar entry counts the same sessions.
TEST_F(DockChromeTest, TheSessionsButtonCountsWaitingSessionsAndTogglesTheList) {
  paint();
  EXPECT_FALSE(app_->tab_layouts().at(0).second.sessions) << "one session has nowhere to go";
  ASSERT_TRUE(app_->new_tab_command());
  paint();
  const render::TabBarLayout& layout = app_->tab_layouts().at(0).second;
  ASSERT_TRUE(layout.sessions);
  EXPECT_FALSE(layout.badge_text);
  EXPECT_EQ(platform_->badges.back(), TaskbarBadge{});

  output(0, "\a");
  paint();
  const render::TabBarLayout& rung = app_->tab_layouts().at(0).second;
  EXPECT_EQ(rung.badge_text, "1");
  EXPECT_EQ(platform_->badges.back().waiting, 1u);
  EXPECT_FALSE(platform_->badges.back().urgent) << "the window is in front";
  app_->handle_window_event(WindowEvent::Focused{false});
  paint();
  EXPECT_TRUE(platform_->badges.back().urgent);

  const render::PixelRect button = *rung.sessions;
  click(button.x + button.width / 2.0, button.y + button.height / 2.0);
  ASSERT_TRUE(app_->focus_list().is_open());
  EXPECT_EQ(app_->focus_list().state()->mode, FocusListMode::Sessions);
  paint();
  click(button.x + button.width / 2.0, button.y + button.height / 2.0);
  EXPECT_FALSE(app_->focus_list().is_open());
}

// The active tab of a window in the background asks for attention too, as a bell or a notice
// there is unseen; once the window is in front again and has looked, leaving it asks nothing.
TEST_F(DockChromeTest, TheActiveTabOfABackgroundWindowAsksForAttention) {
  paint();
  app_->handle_window_event(WindowEvent::Focused{false});
  paint();
  EXPECT_FALSE(platform_->badges.back().urgent);
  for (const char* alert : {"\a", "\x1b]777;notify;Build;done\a"}) {
    SCOPED_TRACE(alert);
    output(0, alert);
    paint();
    EXPECT_TRUE(platform_->badges.back().urgent);
    EXPECT_EQ(platform_->badges.back().waiting, 0u) << "the count stays the other sessions'";
    app_->handle_window_event(WindowEvent::Focused{true});
    app_->handle_events({AppEvent::RequestFrame{}});
    paint();
    EXPECT_FALSE(platform_->badges.back().urgent);
    app_->handle_window_event(WindowEvent::Focused{false});
    paint();
    EXPECT_FALSE(platform_->badges.back().urgent) << "nothing new since the window was in front";
  }
}

TEST_F(DockChromeTest, ASplitGlidesAndANewLookFadesThenBothSettle) {
  ASSERT_TRUE(app_->new_tab_command());
  paint();
  TabDropPreview drop;
  drop.target = DockPath{};
  drop.split = true;
  drop.side = SplitSide::Right;
  ASSERT_TRUE(app_->drop_tab(active().id, drop));
  const render::Renderer& renderer = *app_->renderer();
  const auto running = [&] {
    return std::any_of(renderer.pane_transitions().begin(), renderer.pane_transitions().end(),
                       [&](const auto& e) { return e.second.transition.is_running(base::clock_now(app_->clock())); });
  };
  EXPECT_TRUE(running()) << "the panes glide to their halves";
  // The glide's next frame is asked for a frame interval after the last one, not at once.
  window_->redraw_requests = 0;
  paint();
  EXPECT_EQ(window_->redraw_requests, 0);
  time_->advance(base::Duration::from_millis(15));
  EXPECT_EQ(app_->tick(time_->monotonic_now()), time_->monotonic_now() + base::Duration::from_millis(1));
  EXPECT_EQ(window_->redraw_requests, 0);
  time_->advance(base::Duration::from_millis(1));
  app_->tick(time_->monotonic_now());
  EXPECT_EQ(window_->redraw_requests, 1);
  EXPECT_GT(frames_until_still(), 3);
  EXPECT_FALSE(running());

  render::AppearanceSettings white = app_->settings().appearance();
  white.preset = render::Preset::White;
  ASSERT_TRUE(app_->show_appearance(white));
  EXPECT_TRUE(renderer.theme_fade_running());
  EXPECT_GT(frames_until_still(), 3);
  EXPECT_FALSE(renderer.theme_fade_running()) << "the photograph is released";
}

// A frame slower than what is left of the theme fade still takes the fade off the screen: the
// frame after it draws without the photograph, whose end goes by the drawn frame's time.
TEST_F(DockChromeTest, ASlowLastFrameOfTheThemeFadeIsFollowedByOneWithoutIt) {
  paint();
  frames_until_still();
  const auto last_render = [&] {
    const auto line = std::find_if(backend_->log.rbegin(), backend_->log.rend(),
                                   [](const std::string& l) { return l.starts_with("render clear="); });
    return line == backend_->log.rend() ? std::string() : line->substr(0, line->find('\n'));
  };
  backend_->log_scenes = false;
  window_->on_present = [&] { time_->advance(base::Duration::from_millis(60)); };
  render::AppearanceSettings white = app_->settings().appearance();
  white.preset = render::Preset::White;
  ASSERT_TRUE(app_->show_appearance(white));
  frames_until_still();
  EXPECT_FALSE(app_->renderer()->theme_fade_running());
  const std::string still = last_render();
  window_->on_present = nullptr;
  paint();
  EXPECT_EQ(still, last_render()) << "the last frame shown still held the fading photograph";
}

}  // namespace
}  // namespace vexa::app
