// The settings pages in the real window on an X server, opened as the launcher opens them: the
// Theme page previews White at once and puts Black back when left unsaved, the Terminal page's
// Save reaches the settings file, and a shortcut set on the Shortcuts page works at once.
#include "app/model/launcher.h"
#include "app/model/settings.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace vexa::main {
namespace {

using host::testing::near_color;
using host::testing::Screenshot;

render::UiPalette palette_of(render::Preset preset) {
  app::Settings settings = app::Settings::defaults(true);
  settings.theme_preset = preset;
  return render::build_ui_palette(settings.appearance(), true);
}

class SettingsDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void start(app::Applet applet) {
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    // Each (login) shell that starts leaves a line, so a test can count the tabs that opened.
    std::ofstream(dir_ / ".bash_profile") << ". \"$HOME/.bashrc\"\necho started >> \"$HOME/starts\"\n";
    ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(applet))},
                       "; mine\n[theme]\npreset=Black\n"))
        << vexa_->take_err();
  }
  std::string ini_text() const {
    std::ifstream in(settings_file());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A page's card in the preset's surface colour (the scrim dims the rest of the window).
  bool shows_card(render::Preset preset) {
    const terminal::Rgb8 c = palette_of(preset).surface.rgb;
    return host::testing::take_screenshot(display_).count(near_color(c.r, c.g, c.b, 1)) > 30'000;
  }
  // Most of the window shows the preset's terminal background: no page is open.
  bool shows_terminal(render::Preset preset) {
    const terminal::Rgb8 c = palette_of(preset).terminal.background;
    const Screenshot shot = host::testing::take_screenshot(display_);
    return shot.count(near_color(c.r, c.g, c.b, 3)) > shot.width * shot.height / 4;
  }
};

TEST_F(SettingsDisplayTest, ThemePreviewsWhiteAndLeavingUnsavedPutsBlackBack) {
  start(app::Applet::Theme);
  ASSERT_TRUE(wait_until([&] { return shows_card(render::Preset::Black); }));
  key("Home");   // only shows the keyboard focus
  key("Right");  // the focused Preset field steps to White
  const bool white = wait_until([&] { return shows_card(render::Preset::White); });
  host::testing::save_screenshot(display_, "theme_white_preview");
  ASSERT_TRUE(white) << "the preview shows at once";
  key("Escape");
  EXPECT_TRUE(wait_until([&] { return shows_terminal(render::Preset::Black); })) << "closing reverts";
  EXPECT_EQ(ini_text().find("White"), std::string::npos) << "nothing was saved";
}

TEST_F(SettingsDisplayTest, TerminalSaveWritesTheCursorShape) {
  start(app::Applet::TerminalSettings);
  ASSERT_TRUE(wait_until([&] { return shows_card(render::Preset::Black); }));
  key("Home");       // only shows the keyboard focus
  key("ctrl+Next");  // the Cursor section
  key("Right");      // Block to Bar
  host::testing::save_screenshot(display_, "terminal_settings_bar");
  key("Tab");
  key("Tab");
  key("Tab");  // past Cursor blinks and Hide mouse to Save
  key("Return");
  EXPECT_TRUE(wait_until([&] { return ini_text().find("shape=bar") != std::string::npos; })) << ini_text();
  EXPECT_NE(ini_text().find("; mine"), std::string::npos) << "the user's comment stays";
  EXPECT_TRUE(wait_until([&] { return shows_terminal(render::Preset::Black); })) << "Save closes the page";
  host::testing::save_screenshot(display_, "terminal_settings_saved");
}

// New Tab set to Ctrl+Alt+N with keys: the new key opens a tab at once, the old Ctrl+Shift+T then
// reaches the shell, and the settings file holds the new key.
TEST_F(SettingsDisplayTest, ANewShortcutWorksAtOnceAndTheOldKeyReachesTheShell) {
  start(app::Applet::Shortcuts);
  ASSERT_TRUE(wait_until([&] { return shows_card(render::Preset::Black); }));
  const auto shells = [&] {
    std::ifstream in(dir_ / "starts");
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
  };
  ASSERT_TRUE(wait_until([&] { return shells() == 1; }));
  key("Down");  // the keyboard focus on the Tabs group's first row, then on to New Tab, the fourth
  key("Down");
  key("Down");
  key("Down");
  key("Return");  // Set
  key("ctrl+alt+n");
  keep_screenshot("edit_shortcut_captured");
  key("Return");  // Apply
  EXPECT_TRUE(wait_until([&] { return ini_text().find("host.tab.new=ctrl+alt+char:n") != std::string::npos; }))
      << ini_text();
  keep_screenshot("shortcuts_page_new_tab_set");
  key("Escape");
  ASSERT_TRUE(wait_until([&] { return shows_terminal(render::Preset::Black); })) << "the page stayed";

  key("ctrl+alt+n");
  ASSERT_TRUE(wait_until([&] { return shells() == 2; })) << "the new key opened no tab";
  type_line("cat -v > " + (dir_ / "keys").string());
  // The shell opens the file as it starts cat, after handing the terminal back.
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(dir_ / "keys"); }));
  key("ctrl+shift+t");
  key("Return");
  key("ctrl+d");
  // However the engine spells it (^T, or a CSI u sequence), the old key reaches the shell.
  EXPECT_FALSE(wait_for_file("keys").empty()) << "the old key never reached the shell";
  EXPECT_EQ(shells(), 2) << "the old key opened a tab";
  keep_screenshot("shortcut_old_key_in_shell");
}

// The Transfers page opens as the launcher opens it, empty before any transfer, and Escape leaves it.
TEST_F(SettingsDisplayTest, TheTransfersPageOpensAndCloses) {
  start(app::Applet::Transfers);
  ASSERT_TRUE(wait_until([&] { return shows_card(render::Preset::Black); }));
  keep_screenshot("transfers_page_empty");
  key("Escape");
  EXPECT_TRUE(wait_until([&] { return shows_terminal(render::Preset::Black); }));
}

}  // namespace
}  // namespace vexa::main
