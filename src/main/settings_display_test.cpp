// The settings pages in the real window on an X server, opened as the launcher opens them: the
// Theme page previews White at once and puts Black back when left unsaved, and the Terminal
// page's Save reaches the settings file.
#include "app/launcher.h"
#include "app/settings.h"
#include "host/testing/child_process.h"
#include "host/testing/screenshot.h"
#include "host/testing/test_display.h"
#include "render/ui_palette.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::near_color;
using host::testing::program_path;
using host::testing::Screenshot;
using host::testing::TestDisplay;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(30);

render::UiPalette palette_of(render::Preset preset) {
  app::Settings settings = app::Settings::defaults(true);
  settings.theme_preset = preset;
  return render::build_ui_palette(settings.appearance(), true);
}

class SettingsDisplayTest : public ::testing::Test {
 protected:
  void start(app::Applet applet) {
    char pattern[] = "/tmp/vexa-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "config" / "vexa");
    std::ofstream(ini()) << "; mine\n[theme]\npreset=Black\n";
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    vexa_ = std::make_unique<BackgroundChild>(
        std::vector<std::string>{VEXA_APPLET_DEMO},
        display_.environment({"XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                              "HOME=" + dir_.string(), "SHELL=/bin/bash", "VEXA_SCALE",
                              "VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(applet))}));
    window_ = display_.wait_for_window("vexa");
    ASSERT_FALSE(window_.empty()) << vexa_->take_err();
    xdotool({"windowactivate", "--sync", window_});
  }
  void TearDown() override {
    if (vexa_) vexa_->stop(std::chrono::seconds(10));
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path ini() const { return dir_ / "config" / "vexa" / "vexa.ini"; }
  std::string ini_text() const {
    std::ifstream in(ini());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), program_path("xdotool"));
    return display_.run(args).out;
  }
  void key(const std::string& keys) {
    xdotool({"key", "--clearmodifiers", keys});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  bool wait_for(const std::function<bool()>& check) {
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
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

  TestDisplay display_;
  std::filesystem::path dir_;
  std::unique_ptr<BackgroundChild> vexa_;
  std::string window_;
};

TEST_F(SettingsDisplayTest, ThemePreviewsWhiteAndLeavingUnsavedPutsBlackBack) {
  start(app::Applet::Theme);
  ASSERT_TRUE(wait_for([&] { return shows_card(render::Preset::Black); }));
  key("Home");   // only shows the keyboard focus
  key("Right");  // the focused Preset field steps to White
  const bool white = wait_for([&] { return shows_card(render::Preset::White); });
  host::testing::save_screenshot(display_, "theme_white_preview");
  ASSERT_TRUE(white) << "the preview shows at once";
  key("Escape");
  EXPECT_TRUE(wait_for([&] { return shows_terminal(render::Preset::Black); })) << "closing reverts";
  EXPECT_EQ(ini_text().find("White"), std::string::npos) << "nothing was saved";
}

TEST_F(SettingsDisplayTest, TerminalSaveWritesTheCursorShape) {
  start(app::Applet::TerminalSettings);
  ASSERT_TRUE(wait_for([&] { return shows_card(render::Preset::Black); }));
  key("Home");       // only shows the keyboard focus
  key("ctrl+Next");  // the Cursor section
  key("Right");      // Block to Bar
  host::testing::save_screenshot(display_, "terminal_settings_bar");
  key("Tab");
  key("Tab");
  key("Tab");  // past Cursor blinks and Hide mouse to Save
  key("Return");
  EXPECT_TRUE(wait_for([&] { return ini_text().find("shape=bar") != std::string::npos; })) << ini_text();
  EXPECT_NE(ini_text().find("; mine"), std::string::npos) << "the user's comment stays";
  EXPECT_TRUE(wait_for([&] { return shows_terminal(render::Preset::Black); })) << "Save closes the page";
  host::testing::save_screenshot(display_, "terminal_settings_saved");
}

}  // namespace
}  // namespace vexa::main
