// The program as a terminal on a real X server: it opens with a shell tab, what xdotool types
// reaches the shell, the shell's coloured output is drawn in the window, and resizing the window
// resizes the shell's terminal.
#include "base/testing/commands.h"
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

namespace vexa::main {
namespace {

using host::testing::program_path;
using host::testing::Screenshot;

bool light(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

class TerminalDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    // A steady cursor: screenshots differ only where the text changed.
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"GDK_DEBUG", "GSK_RENDERER"},
                       std::string(host::testing::kBlackTheme) + "[terminal.cursor]\nblink=false\n"))
        << vexa_->take_err();
    // Keys typed before the shell sets its terminal up may be flushed: wait for the prompt.
    ASSERT_TRUE(wait_for_screen([](const Screenshot& shot) { return shot.count(light) > 20; }));
  }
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
  EXPECT_EQ(display_.wait_for_window("vexa - build logs"), window_);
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

// Blank lines in the scrollback, then a width change, as a user un-maximising the window does:
// the program lives on (a blank row once killed it at the reflow), the shell gets the new
// width, and the line above the blanks is still there to be found when scrolled back.
TEST_F(TerminalDisplayTest, BlankLinesInTheScrollbackSurviveAWidthChange) {
  type_line("clear; echo above_the_blanks; for i in $(seq 60); do echo; done; tput cols > wide");
  const std::string wide = wait_for_file("wide");
  ASSERT_FALSE(wide.empty());
  display_.run(
      {program_path("wmctrl"), "-i", "-r", window_, "-b", "remove,maximized_vert,maximized_horz"});
  std::string narrow;
  std::optional<int> ended;
  for (int attempt = 0; attempt < 20 && !ended && (narrow.empty() || narrow == wide); ++attempt) {
    display_.run({program_path("xdotool"), "windowsize", window_, "500", "400"});
    const std::string name = "narrow" + std::to_string(attempt);
    type_line("tput cols > " + name);
    narrow = wait_for_file(name);
    ended = vexa_->wait(std::chrono::milliseconds(0));
  }
  ASSERT_FALSE(ended) << "the program ended with status " << *ended << ": " << vexa_->take_err();
  ASSERT_FALSE(narrow.empty());
  EXPECT_LT(std::stoi(narrow), std::stoi(wide));

  // The find bar scrolls the line above the blanks into view and marks it.
  const auto tinted = [](const Screenshot& shot) {
    return shot.count_in(0, 60, shot.width, shot.height,
                         [](int r, int g, int b) { return b > 90 && b > r + 40 && b > g + 10; });
  };
  ASSERT_TRUE(wait_for_still_screen());
  const int before = tinted(screenshot());
  key("ctrl+shift+f");
  type("above_the_blanks", 20);
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return tinted(shot) > before + 200; }))
      << "the line above the blanks is found in the scrollback";
  key("Escape");
}

// Ctrl+Shift+F and a query: the match deep in the scrollback is scrolled into view and drawn in
// the selected-match colour, the bar at the pane's top-right shows "1/1"; Escape clears both.
TEST_F(TerminalDisplayTest, FindBarHighlightsTheMatchInTheScrollback) {
  // Accent-tinted pixels in the pane, below the tab band (whose active plate is accented too).
  const auto tinted = [](const Screenshot& shot) {
    return shot.count_in(0, 60, shot.width, shot.height,
                         [](int r, int g, int b) { return b > 90 && b > r + 40 && b > g + 10; });
  };
  type_line("clear; seq 1 5000; echo needle; seq 1 5000; echo done > listed");
  ASSERT_EQ(wait_for_file("listed"), "done");
  ASSERT_TRUE(wait_for_still_screen());
  const int before = tinted(screenshot());
  display_.run({program_path("xdotool"), "key", "--clearmodifiers", "ctrl+shift+f"});
  display_.run({program_path("xdotool"), "type", "--delay", "20", "needle"});
  const bool highlighted = wait_for_screen([&](const Screenshot& shot) {
    return tinted(shot) > before + 200;
  });
  host::testing::save_screenshot(display_, "find-bar");
  EXPECT_TRUE(highlighted) << "the match is highlighted; " << before << " tinted before";
  display_.run({program_path("xdotool"), "key", "Escape"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return tinted(shot) < before + 50; }));
  // The query reached no shell: the line typed next runs as typed.
  type_line("echo after > typed-after");
  EXPECT_EQ(wait_for_file("typed-after"), "after");
}

// Ctrl++ zooms the session's text in: the shell's terminal gets fewer columns; Ctrl+0 resets.
TEST_F(TerminalDisplayTest, ZoomChangesTheShellsColumns) {
  type_line("tput cols > cols1");
  const std::string before = wait_for_file("cols1");
  ASSERT_FALSE(before.empty());
  display_.run({program_path("xdotool"), "key", "--clearmodifiers", "ctrl+plus", "ctrl+plus",
                "ctrl+plus"});
  type_line("tput cols > cols2");
  const std::string zoomed = wait_for_file("cols2");
  ASSERT_FALSE(zoomed.empty());
  EXPECT_LT(std::stoi(zoomed), std::stoi(before));
  display_.run({program_path("xdotool"), "key", "--clearmodifiers", "ctrl+0"});
  type_line("tput cols > cols3");
  EXPECT_EQ(wait_for_file("cols3"), before);
}

// The window manager's close asks "Quit vexa?": Escape keeps the program and its shell, a
// second close confirmed with Return ends the program.
TEST_F(TerminalDisplayTest, ClosingTheWindowAsksFirst) {
  type_line("echo $$ > shell-pid");
  const std::string pid = wait_for_file("shell-pid");
  ASSERT_FALSE(pid.empty());
  display_.run({program_path("wmctrl"), "-i", "-c", window_});
  const std::optional<int> early = vexa_->wait(std::chrono::milliseconds(800));
  ASSERT_FALSE(early.has_value()) << "closed unasked: " << *early << " " << vexa_->take_err();
  host::testing::save_screenshot(display_, "quit-prompt");
  display_.run({program_path("xdotool"), "windowactivate", "--sync", window_});
  display_.run({program_path("xdotool"), "key", "Escape"});
  EXPECT_FALSE(vexa_->wait(std::chrono::milliseconds(500)).has_value());
  EXPECT_TRUE(std::filesystem::exists("/proc/" + pid)) << "cancelling ended the shell";
  ASSERT_TRUE(wait_for_still_screen());
  const Screenshot asked_none = screenshot();
  display_.run({program_path("wmctrl"), "-i", "-c", window_});
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != asked_none.rgb; })) << "no question";
  display_.run({program_path("xdotool"), "windowactivate", "--sync", window_});
  display_.run({program_path("xdotool"), "key", "Return"});
  const std::optional<int> status = vexa_->wait(std::chrono::seconds(15));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  vexa_.reset();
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

// A program in the terminal that turns modes on and logs, as text, every byte it reads
// until it reads q; it turns the modes off again as it ends. It is ready once the terminal
// answers a status report asked after the modes, so the modes are in force by then.
constexpr const char* kInputLogger = R"(import os, sys, termios, tty
log = open(sys.argv[1], 'w', buffering=1)
modes = sys.argv[2]
termios_before = termios.tcgetattr(0)
tty.setraw(0)
os.write(1, modes.encode().decode('unicode_escape').encode() + b'\x1b[5n')
answer = b''
while not answer.endswith(b'\x1b[0n'):
    answer += os.read(0, 1)
log.write('ready\n')
try:
    while True:
        data = os.read(0, 1024)
        log.write(repr(data) + '\n')
        if b'q' in data:
            break
finally:
    os.write(1, modes.replace('h', 'l').encode().decode('unicode_escape').encode())
    termios.tcsetattr(0, termios.TCSADRAIN, termios_before)
)";

class TerminalPointerTest : public TerminalDisplayTest {
 protected:
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), program_path("xdotool"));
    display_.run(args);
  }
  // Waits until the file holds the text; everything it holds.
  std::string wait_for_text(const std::string& name, const std::string& needle) {
    std::string text;
    wait_until([&] {
      std::ifstream in(dir_ / name);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      return text.find(needle) != std::string::npos;
    }, std::chrono::seconds(20));
    return text;
  }
  // Starts the logger with the modes (written as Python escapes) and waits until it runs.
  void start_logger(const std::string& log, const std::string& modes) {
    std::ofstream(dir_ / "logger.py") << kInputLogger;
    type_line("python3 logger.py " + log + " '" + modes + "'");
    ASSERT_NE(wait_for_text(log, "ready").find("ready"), std::string::npos);
  }
  void stop_logger() { xdotool({"type", "q"}); }
};

// Where the pointer is clicked in these tests, in screen pixels (the window fills the screen).
constexpr int kClickX = 44;
constexpr int kClickY = 204;

// A program in SGR mode gets presses and releases, held-button motion and the wheel's 64 and
// 65; with Shift held it gets nothing. On the alternate screen with 1007 and no tracking, three
// notches are three ArrowDown keys.
TEST_F(TerminalPointerTest, ATrackingProgramGetsClicksMotionAndTheWheel) {
  start_logger("mouse", "\\x1b[?1000h\\x1b[?1002h\\x1b[?1006h");
  const std::string at = std::to_string(kClickX), down = std::to_string(kClickY);
  xdotool({"mousemove", at, down, "click", "1"});
  std::string log = wait_for_text("mouse", "m'");
  ASSERT_NE(log.find("\\x1b[<0;"), std::string::npos) << log;
  ASSERT_NE(log.find("m'"), std::string::npos) << log;
  xdotool({"click", "5", "click", "4"});
  log = wait_for_text("mouse", "[<64;");
  EXPECT_NE(log.find("[<65;"), std::string::npos) << log;
  EXPECT_NE(log.find("[<64;"), std::string::npos) << log;
  xdotool({"mousedown", "1", "mousemove", std::to_string(kClickX + 60), down, "mouseup", "1"});
  log = wait_for_text("mouse", "[<32;");
  EXPECT_NE(log.find("[<32;"), std::string::npos) << log;
  const std::size_t before = log.size();
  xdotool({"keydown", "shift", "click", "1", "click", "4", "keyup", "shift", "type", "x"});
  log = wait_for_text("mouse", "b'x'");
  EXPECT_EQ(log.substr(before).find("[<"), std::string::npos) << "Shift bypasses: " << log;
  stop_logger();

  start_logger("keys", "\\x1b[?1049h\\x1b[?1007h");
  xdotool({"click", "5", "click", "5", "click", "5", "type", "x"});
  log = wait_for_text("keys", "b'x'");
  std::size_t downs = 0;
  for (std::size_t i = log.find("\\x1b[B"); i != std::string::npos; i = log.find("\\x1b[B", i + 1)) ++downs;
  EXPECT_EQ(downs, 3u) << log;
  stop_logger();
}

// vim with the mouse on: a click puts its cursor on the cell clicked (the cell a tracking
// program is told of), and three notches scroll it.
TEST_F(TerminalPointerTest, VimTakesClicksAndTheWheel) {
  start_logger("cell", "\\x1b[?1000h\\x1b[?1006h");
  xdotool({"mousemove", std::to_string(kClickX), std::to_string(kClickY), "click", "1"});
  const std::string log = wait_for_text("cell", "m'");
  stop_logger();
  unsigned column = 0, row = 0;
  const std::size_t report = log.find("[<0;");
  ASSERT_NE(report, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + report, "[<0;%u;%uM", &column, &row), 2) << log;

  type_line("for i in $(seq 1 200); do echo \"line $i of the file\"; done > lines; "
            "vim -u NONE -c 'set mouse=a' -c \"call writefile(['on'], 'mouse-on')\" lines");
  // vim has asked for the mouse once it writes the file, and drawn its screen once that holds.
  ASSERT_EQ(wait_for_file("mouse-on"), "on");
  ASSERT_TRUE(wait_for_still_screen());
  // The click and the keys reach vim in the order they were sent.
  xdotool({"mousemove", std::to_string(kClickX), std::to_string(kClickY), "click", "1"});
  type_line(":call writefile([line('.').' '.col('.')], 'clicked')");
  EXPECT_EQ(wait_for_file("clicked"), std::to_string(row) + " " + std::to_string(column));
  xdotool({"click", "5", "click", "5", "click", "5"});
  type_line(":call writefile([line('w0')], 'top')");
  const std::string top = wait_for_file("top");
  ASSERT_FALSE(top.empty());
  EXPECT_GT(std::stoi(top), 1);
  type_line(":q!");
}

// The screen inside the pane changes and then holds still.
class ScreenWatch {
 public:
  explicit ScreenWatch(std::string rgb) : before_(std::move(rgb)) {}
  bool changed(const Screenshot& shot) const { return shot.rgb != before_; }

 private:
  std::string before_;
};

// less --mouse scrolls by the wheel; at a shell prompt the wheel scrolls the scrollback, the
// coast ends, and a double click's word reaches the clipboard.
TEST_F(TerminalPointerTest, TheWheelScrollsLessAndTheScrollback) {
  type_line("echo $$ > shell-pid; seq 1 1000 | less --mouse");
  // less takes the terminal and the mouse as it starts, then draws its page.
  const std::string shell = wait_for_file("shell-pid");
  ASSERT_TRUE(wait_until([&] { return !test_support::run_command("pgrep -x -P " + shell + " less").empty(); }));
  ASSERT_TRUE(wait_for_still_screen());
  const ScreenWatch paged(screenshot().rgb);
  xdotool({"mousemove", std::to_string(kClickX), std::to_string(kClickY), "click", "5", "click", "5"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return paged.changed(shot); }));
  xdotool({"type", "q"});

  type_line("clear; seq 1 5000; echo done > listed");
  ASSERT_EQ(wait_for_file("listed"), "done");
  ASSERT_TRUE(wait_for_still_screen());
  const ScreenWatch bottom(screenshot().rgb);
  xdotool({"click", "4", "click", "4", "click", "4"});
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return bottom.changed(shot); }));
  ASSERT_TRUE(wait_for_still_screen());
  const std::string settled = screenshot().rgb;
  // What is tested: the screen holds still for a while once the coast has stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(screenshot().rgb, settled) << "the coast stopped";

  type_line("clear; for i in $(seq 1 30); do echo copyme_copyme_copyme_copyme; done; echo done > copies");
  ASSERT_EQ(wait_for_file("copies"), "done");
  ASSERT_TRUE(wait_for_still_screen());
  xdotool({"mousemove", std::to_string(kClickX), std::to_string(kClickY), "click", "--repeat",
           "2", "1"});
  std::string copied;
  wait_until([&] {
    copied = display_.run({program_path("xclip"), "-o", "-selection", "clipboard"}).out;
    return copied.find("copy") != std::string::npos;
  }, std::chrono::seconds(10));
  EXPECT_NE(copied.find("copy"), std::string::npos) << copied;
}

// The scrollbar's thumb, found on screen in the rightmost columns below from_y: its middle.
std::optional<std::pair<int, int>> find_thumb(const Screenshot& shot, int from_y) {
  const auto lit = [](int r, int g, int b) { return std::max({r, g, b}) > 40; };
  for (int x = shot.width - 1; x >= shot.width - 40; --x) {
    int top = -1, end = -1;
    for (int y = from_y; y < shot.height; ++y) {
      if (shot.count_in(x, y, x + 1, y + 1, lit) == 0) continue;
      if (top < 0) top = y;
      end = y;
    }
    if (top >= 0 && end - top > 4) return std::pair{x, (top + end) / 2};
    if (top >= 0) return std::nullopt;
  }
  return std::nullopt;
}

// Dragging the scrollbar's thumb to the top scrolls the scrollback away from the prompt, and
// dragging it back to the bottom shows the very same screen again.
TEST_F(TerminalPointerTest, TheScrollbarThumbDrags) {
  type_line("clear; seq 1 5000; echo done > listed");
  ASSERT_EQ(wait_for_file("listed"), "done");
  ASSERT_TRUE(wait_for_still_screen());
  const Screenshot bottom = screenshot();
  const auto thumb = find_thumb(bottom, bottom.height / 4);
  ASSERT_TRUE(thumb.has_value());
  const std::string x = std::to_string(thumb->first);
  xdotool({"mousemove", x, std::to_string(thumb->second), "mousedown", "1", "mousemove", x, "40",
           "mousemove", x, "0", "mouseup", "1"});
  const ScreenWatch watch(bottom.rgb);
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return watch.changed(shot); }));
  const Screenshot top = screenshot();
  EXPECT_FALSE(find_thumb(top, top.height / 4).has_value()) << "the thumb left the bottom";
  // Below the tab band (32 px here), whose caption buttons also light the rightmost columns.
  const auto raised = find_thumb(top, 32);
  ASSERT_TRUE(raised.has_value());
  xdotool({"mousemove", x, std::to_string(raised->second), "mousedown", "1", "mousemove", x,
           std::to_string(top.height - 40), "mousemove", x, std::to_string(top.height - 1),
           "mouseup", "1"});
  // The pane's pixels; the band above may have dropped its activity mark meanwhile.
  const auto pane = [](const Screenshot& shot) { return shot.rgb.substr(std::size_t(32) * shot.width * 3); };
  EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return pane(shot) == pane(bottom); }));
}

}  // namespace
}  // namespace vexa::main
