// The program as a terminal on a real X server: it opens with a shell tab, what xdotool types
// reaches the shell, the shell's coloured output is drawn in the window, and resizing the window
// resizes the shell's terminal.
#include "host/testing/child_process.h"
#include "host/testing/screenshot.h"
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
using host::testing::Screenshot;
using host::testing::TestDisplay;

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
                              "HOME=" + dir_.string(), "SHELL=/bin/bash", "VEXA_SCALE",
                              "GDK_DEBUG", "GSK_RENDERER"}));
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

  Screenshot screenshot() { return host::testing::take_screenshot(display_); }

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

// Pixel rows crossed by a bar: at least a third of the screen's width passes the test.
int bar_rows(const Screenshot& shot, const std::function<bool(int r, int g, int b)>& test) {
  int rows = 0;
  for (int y = 0; y < shot.height; ++y) {
    rows += shot.count_in(0, y, shot.width, y + 1, test) * 3 > shot.width;
  }
  return rows;
}

bool green(int r, int g, int b) { return g > 160 && r < 110 && b < 110; }

// Inverse swaps a cell's colours on the way to pixels: default colours make a light bar,
// palette and 24-bit foregrounds become the bar's colour, and DECSCNM lights the whole pane.
TEST_F(TerminalDisplayTest, InverseCellsAreDrawnInTheirForegroundColour) {
  const struct {
    const char* sgr;
    bool (*colour)(int, int, int);
  } cases[] = {{"7", light}, {"31;7", red}, {"38;2;0;200;0;7", green}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sgr);
    type_line(std::string("clear; printf '\\e[") + c.sgr +
              "m%*s\\e[0m\\n' $(( $(tput cols) * 2 / 3 )) ''");
    EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return bar_rows(shot, c.colour) > 8; }));
  }
  type_line("clear; printf '\\e[?5h'");
  EXPECT_TRUE(wait_for_screen(
      [](const Screenshot& shot) { return shot.count(light) > shot.width * shot.height / 2; }));
  type_line("printf '\\e[?5l'; clear");
}

// The bars full-screen programs draw in inverse show: vim's status lines, a search in less,
// and top's column header.
TEST_F(TerminalDisplayTest, ProgramsInverseBarsShow) {
  const auto bars_shown = [&](int at_least) {
    return wait_for_screen([&](const Screenshot& shot) { return bar_rows(shot, light) >= at_least; });
  };
  type_line("vim -u NONE -i NONE -N -c 'set laststatus=2' -c split");
  // Two status lines, each a full-width light bar.
  EXPECT_TRUE(bars_shown(16));
  type_line(":qa!");
  type_line("clear; seq 1 200 | sed 's/.*/&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&/' > lines");
  type_line("less -S lines");
  type_line("/[0-9]+");
  EXPECT_TRUE(bars_shown(40));
  type_line("q");
  type_line("clear; top -d 1");
  EXPECT_TRUE(bars_shown(8));
  display_.run({program_path("xdotool"), "type", "q"});
}

// Whether a solid light block (a focused block cursor) shows: six columns side by side, each
// lit for twelve pixels on end. Glyph strokes and a hollow cursor's sides are narrower.
bool solid_block_shown(const Screenshot& shot) {
  int adjacent = 0;
  for (int x = 0; x < shot.width; ++x) {
    int run = 0;
    int longest = 0;
    for (int y = 0; y < shot.height; ++y) {
      run = shot.count_in(x, y, x + 1, y + 1, light) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    adjacent = longest >= 12 ? adjacent + 1 : 0;
    if (adjacent >= 6) return true;
  }
  return false;
}

// A new tab's pane has the focus at once: its cursor is the focused, filled block.
TEST_F(TerminalDisplayTest, NewTabsCursorIsDrawnFocused) {
  ASSERT_TRUE(wait_for_screen(solid_block_shown));
  display_.run({program_path("xdotool"), "key", "--clearmodifiers", "ctrl+shift+t"});
  type_line("clear");
  EXPECT_TRUE(wait_for_screen([](const Screenshot& shot) {
    return shot.count(light) < 2000 && solid_block_shown(shot);
  }));
}

// What the window host sets for GTK while it opens the display and the window does not reach
// the programs in the tabs.
TEST_F(TerminalDisplayTest, ShellsInheritNoneOfTheHostsGtkSettings) {
  type_line("echo \"[${GDK_DEBUG-unset}][${GSK_RENDERER-unset}]\" > gtk-env");
  EXPECT_EQ(wait_for_file("gtk-env"), "[unset][unset]");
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
