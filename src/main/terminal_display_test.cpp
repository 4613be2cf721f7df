// The program as a terminal on a real X server: it opens with a shell tab, what xdotool types
// reaches the shell, the shell's coloured output is drawn in the window, and resizing the window
// resizes the shell's terminal.
#include "host/testing/child_process.h"
#include "host/testing/test_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::program_path;
using host::testing::TestDisplay;

struct Screenshot {
  int width = 0;
  int height = 0;
  std::string rgb;  // three bytes a pixel, rows top to bottom

  // Pixels whose colour passes the test.
  int count(const std::function<bool(int r, int g, int b)>& test) const {
    return count_in(0, 0, width, height, test);
  }
  // The same within the rectangle [x0, x1) x [y0, y1).
  int count_in(int x0, int y0, int x1, int y1,
               const std::function<bool(int r, int g, int b)>& test) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        if (i + 2 >= rgb.size()) return n;
        n += test(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                  static_cast<unsigned char>(rgb[i + 2]));
      }
    }
    return n;
  }
};

bool light(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

class TerminalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexa-terminal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "config" / "vexa");
    std::ofstream(dir_ / "config" / "vexa" / "vexa.ini") << "[theme]\npreset=Black\n";
    vexa_ = std::make_unique<BackgroundChild>(
        std::vector<std::string>{VEXA_PROGRAM},
        display_.environment({"XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                              "HOME=" + dir_.string(), "SHELL=/bin/bash", "VEXA_SCALE"}));
    window_ = display_.wait_for_window("vexa");
    ASSERT_FALSE(window_.empty()) << vexa_->take_err();
    // Keys typed before the shell sets its terminal up may be flushed: wait for the prompt.
    ASSERT_TRUE(wait_for_screen([](const Screenshot& shot) { return shot.count(light) > 20; }));
  }
  void TearDown() override {
    if (vexa_) vexa_->stop(std::chrono::seconds(10));
    std::filesystem::remove_all(dir_);
  }

  void type_line(const std::string& text) {
    display_.run({program_path("xdotool"), "windowactivate", "--sync", window_});
    display_.run({program_path("xdotool"), "type", "--delay", "5", text});
    display_.run({program_path("xdotool"), "key", "Return"});
  }

  // The first line of a file once the shell wrote it.
  std::string wait_for_file(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::filesystem::path path = dir_ / name;
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(path);
      std::string line;
      if (in && std::getline(in, line) && !line.empty()) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  Screenshot screenshot() {
    const std::string size =
        display_.run({program_path("xdotool"), "getdisplaygeometry"}).out;
    Screenshot shot;
    std::istringstream(size) >> shot.width >> shot.height;
    shot.rgb = display_.run({program_path("convert"), "x:root", "-depth", "8", "rgb:-"}).out;
    return shot;
  }

  // Waits until a screenshot passes the check.
  bool wait_for_screen(const std::function<bool(const Screenshot&)>& check) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (check(screenshot())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  TestDisplay display_;
  std::filesystem::path dir_;
  std::unique_ptr<BackgroundChild> vexa_;
  std::string window_;
};

bool red(int r, int g, int b) { return r > 160 && g < 110 && b < 110; }
bool blue(int r, int g, int b) { return b > 160 && r < 140 && b > g; }

// Typed commands reach the shell and their output is drawn: the red word in red, the listing's
// directories in the listing's colour, all on the Black preset's dark background.
TEST_F(TerminalDisplayTest, TypedCommandsRunAndTheirColouredOutputIsDrawn) {
  const Screenshot before = screenshot();
  EXPECT_EQ(before.count(red), 0);
  type_line("echo hello > typed; printf '\\e[1;31mred\\e[0m\\n'; ls --color /");
  EXPECT_EQ(wait_for_file("typed"), "hello");
  EXPECT_TRUE(wait_for_screen([](const Screenshot& shot) {
    return shot.count(red) > 20 && shot.count(blue) > 50 && shot.count(light) > 50;
  }));
  const Screenshot after = screenshot();
  ASSERT_EQ(after.rgb.size(), static_cast<std::size_t>(after.width) * after.height * 3);
  // Mostly background: text is drawn in cells, not over the window.
  const int dark = after.count([](int r, int g, int b) { return r < 40 && g < 40 && b < 40; });
  EXPECT_GT(dark, after.width * after.height / 2);
}

// A title the program sets reaches the window's title bar.
TEST_F(TerminalDisplayTest, ProgramTitlesBecomeTheWindowTitle) {
  type_line("printf '\\e]2;build logs\\a'; echo done > titled");
  EXPECT_EQ(wait_for_file("titled"), "done");
  EXPECT_EQ(display_.wait_for_window("vexa - build logs", 30'000), window_);
}

// The shell's terminal follows the window's size.
TEST_F(TerminalDisplayTest, ResizingTheWindowResizesTheShellsTerminal) {
  type_line("tput cols > wide");
  const std::string wide = wait_for_file("wide");
  ASSERT_FALSE(wide.empty());
  display_.run({program_path("wmctrl"), "-i", "-r", window_, "-b",
                "remove,maximized_vert,maximized_horz"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string narrow;
  for (int attempt = 0; std::chrono::steady_clock::now() < deadline; ++attempt) {
    display_.run({program_path("xdotool"), "windowsize", window_, "500", "400"});
    const std::string name = "narrow" + std::to_string(attempt);
    type_line("tput cols > " + name);
    narrow = wait_for_file(name);
    if (!narrow.empty() && narrow != wide) break;
  }
  ASSERT_FALSE(narrow.empty());
  EXPECT_LT(std::stoi(narrow), std::stoi(wide));
  EXPECT_GT(std::stoi(narrow), 10);
}

// When the shell exits, the tab stays and its pane shows the exit notice in a card at its
// top-right corner, where the cleared screen had nothing (below the tab band and its buttons).
TEST_F(TerminalDisplayTest, ExitedShellShowsItsNoticeInThePane) {
  const auto corner_lit = [](const Screenshot& shot) {
    return shot.count_in(shot.width * 3 / 5, 40, shot.width, shot.height / 4,
                         [](int r, int g, int b) { return std::max({r, g, b}) > 40; });
  };
  type_line("clear");
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return corner_lit(shot) == 0; }));
  type_line("exit");
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return corner_lit(shot) > 200; }));
}

}  // namespace
}  // namespace vexa::main
