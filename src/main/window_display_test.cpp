#include "base/testing/wait_until.h"
#include "host/testing/child_process.h"
#include "host/testing/test_display.h"
#include "main/app_icon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::program_path;
using host::testing::TestDisplay;

class WindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexa-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    config_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(config_); }

  std::unique_ptr<BackgroundChild> start(const std::string& settings) {
    std::filesystem::create_directories(config_ / "vexa");
    std::ofstream(config_ / "vexa" / "vexa.ini") << settings;
    return std::make_unique<BackgroundChild>(
        std::vector<std::string>{VEXA_PROGRAM},
        display_.environment({"XDG_CONFIG_HOME=" + config_.string(),
                              "XDG_DATA_HOME=" + (config_ / "data").string(), "VEXA_SCALE"}));
  }

  std::string prop(const std::string& window, const std::string& name) {
    return display_.run({program_path("xprop"), "-notype", "-id", window, name}).out;
  }
  // The icon as numbers (xprop draws it as a picture otherwise).
  std::string icon_numbers(const std::string& window) {
    return display_.run({program_path("xprop"), "-notype", "-id", window, "-f", "_NET_WM_ICON",
                         "32c", "=$0+", "_NET_WM_ICON"})
        .out;
  }

  TestDisplay display_;
  std::filesystem::path config_;
};

// The window opens maximised with its title and the drawn icon, shows the saved theme's
// background until a frame is drawn, has written its desktop entry, and ends with status 0 when
// the session ends.
TEST_F(WindowDisplayTest, OpensMaximisedWithIconTitleAndThemeBackground) {
  auto vexa = start("[theme]\npreset=White\n");
  const std::string window = display_.wait_for_window("vexa");
  ASSERT_FALSE(window.empty()) << vexa->take_err();

  // The window manager has to apply the maximised state.
  std::string state;
  test_support::wait_until([&] {
    state = prop(window, "_NET_WM_STATE");
    return state.find("MAXIMIZED_HORZ") != std::string::npos;
  }, std::chrono::seconds(30));
  EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_VERT"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << state;
  EXPECT_EQ(prop(window, "_NET_WM_NAME"), "_NET_WM_NAME = \"vexa\"\n");
  // Window managers and taskbars find the window by its class.
  const std::string wm_class = prop(window, "WM_CLASS");
  EXPECT_EQ(wm_class.rfind("WM_CLASS = \"vexa\", ", 0), 0u) << wm_class;

  // _NET_WM_ICON: width, height, then one ARGB word per pixel.
  std::string icon = icon_numbers(window);
  std::replace(icon.begin(), icon.end(), ',', ' ');
  std::stringstream words(icon.substr(icon.find('=') + 1));
  std::vector<uint64_t> values;
  for (uint64_t v; words >> v;) values.push_back(v);
  ASSERT_GE(values.size(), 2u + kIconSize * kIconSize) << icon.substr(0, 200);
  EXPECT_EQ(values[0], kIconSize);
  EXPECT_EQ(values[1], kIconSize);
  const IconPixels drawn = draw_app_icon();
  for (uint32_t i = 0; i < kIconSize * kIconSize; ++i) {
    const uint8_t* p = drawn.data() + i * 4;
    const uint64_t argb = uint64_t{p[3]} << 24 | uint64_t{p[0]} << 16 | uint64_t{p[1]} << 8 | p[2];
    ASSERT_EQ(values[2 + i], argb) << "pixel " << i;
  }

  // The White preset's window background, well inside the window.
  std::string colour;
  test_support::wait_until([&] {
    colour = display_.run({program_path("convert"), "x:root", "-format", "%[pixel:p{640,400}]", "info:"}).out;
    return colour != "srgb(0,0,0)" && colour != "black";
  }, std::chrono::seconds(30));
  EXPECT_EQ(colour, "srgb(255,255,255)");

  // The desktop entry is written at the start (beside it), not only once a notification was
  // shown.
  EXPECT_TRUE(test_support::wait_until(
      [&] { return std::filesystem::exists(config_ / "data" / "applications" / "vexa.desktop"); },
      std::chrono::seconds(10)));

  EXPECT_EQ(vexa->stop(std::chrono::seconds(10)), 0) << vexa->take_err();
}

}  // namespace
}  // namespace vexa::main
