// The keyboard and the mouse of the program on a real X server, with real shells behind its
// tabs: the tab shortcuts open, cycle and close tabs and send nothing to the shells, in the us
// and the de layout (where a dead key composes into the shell); a mouse drag selects text of a
// shell's output, the selection lands on the clipboard and the paste key types it.
#include "base/testing/wait_until.h"
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sstream>
#include <thread>

namespace vexa::main {
namespace {

using host::testing::program_path;

constexpr auto kDeadline = std::chrono::seconds(30);

class KeyboardDisplayTest : public ::testing::TestWithParam<std::string>, protected host::testing::AppWindow {
 protected:
  KeyboardDisplayTest() : AppWindow(GetParam()) {}

  void SetUp() override {
    // A plain prompt keeps the shells' start-up quick and their output predictable.
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"GTK_IM_MODULE"})) << vexa_->take_err();
  }

  void type_line(const std::string& text) {
    xdotool({"type", text});
    key("Return");
  }

  // The whole file once it holds what `done` accepts.
  std::string wait_for_file(const std::string& name,
                            const std::function<bool(const std::string&)>& done) {
    std::string all;
    test_support::wait_until([&] {
      std::ifstream in(dir_ / name, std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      all = content.str();
      return in && done(all);
    }, kDeadline);
    return all;
  }
  std::string wait_for_line(const std::string& name) {
    std::string all = wait_for_file(name, [](const std::string& s) {
      return s.find('\n') != std::string::npos;
    });
    return all.substr(0, all.find('\n'));
  }
};

bool process_gone(int pid) {
  return test_support::wait_until([&] { return kill(pid, 0) != 0; }, kDeadline);
}

// Each tab runs a cat that writes what it reads to a file, so any byte a shortcut sent to a
// shell would show up in front of the line typed next.
TEST_P(KeyboardDisplayTest, TabShortcutsOpenCycleAndCloseTabsAndSendNothing) {
  type_line("exec cat > keys1");
  key("ctrl+shift+t");
  // The new tab has the keyboard: its shell runs this, the first tab's cat never sees it.
  type_line("echo $$ > pid2; exec cat > keys2");
  const std::string pid2 = wait_for_line("pid2");
  ASSERT_FALSE(pid2.empty()) << "no second tab";

  key("ctrl+Tab");
  type_line("one");
  EXPECT_EQ(wait_for_file("keys1", [](const std::string& s) { return !s.empty(); }), "one\n");

  key("ctrl+Tab");
  type_line("two");
  EXPECT_EQ(wait_for_file("keys2", [](const std::string& s) { return !s.empty(); }), "two\n");

  // Closing asks first: Escape keeps the tab and its program, Return closes it.
  key("ctrl+shift+w");
  key("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(std::filesystem::exists("/proc/" + pid2)) << "cancelling ended the program";
  key("ctrl+shift+w");
  key("Return");
  EXPECT_TRUE(process_gone(std::stoi(pid2))) << "the second tab's program still runs";
  // Closing focused the first tab again.
  type_line("three");
  EXPECT_EQ(wait_for_file("keys1", [](const std::string& s) { return s.size() > 4; }),
            "one\nthree\n");

  if (GetParam() == "de") {
    // A dead key composes with the next key into one character for the shell.
    xdotool({"key", "dead_acute", "e", "dead_circumflex", "a"});
    key("Return");
    EXPECT_EQ(wait_for_file("keys1", [](const std::string& s) { return s.size() > 10; }),
              "one\nthree\n\u00e9\u00e2\n");
  }
}

// xdotool types a character the layout lacks by binding it to a spare key for the moment;
// typed in a burst, the key is often unbound or bound to the next character before the window
// translates it. Typed with a short pause between keys, as such tools do: with none, the binding
// is gone before any client can read it.
TEST_P(KeyboardDisplayTest, CharactersTheLayoutLacksAreTypedInABurst) {
  type_line("exec cat > typed");
  // Until cat runs, the shell's line editor may take what is typed.
  type_line("ready");
  ASSERT_EQ(wait_for_line("typed"), "ready");
  const std::string text = "\u00e9\u20ac\u65e5\u00f1\u2192\u00e9\u20ac\u65e5";
  xdotool({"type", "--delay", "20", text});
  key("Return");
  const auto line_done = [](const std::string& s) { return s.size() > 6 && s.back() == '\n'; };
  EXPECT_EQ(wait_for_file("typed", line_done), "ready\n" + text + "\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardDisplayTest, ::testing::Values("us", "de"),
                         [](const auto& info) { return info.param; });

class MouseDisplayTest : public KeyboardDisplayTest {};

// Dragging over a word of a shell's output selects exactly that word, which the release copies
// and the paste key types back.
TEST_P(MouseDisplayTest, DraggingOverOutputSelectsAndCopiesThatTextAndPasteTypesIt) {
  // Row 0 holds the words; row 1 eleven red cells under them, to find the cells on the screen.
  type_line("clear; printf 'hello world\\n\\e[41m%11s\\e[0m\\n' ''");
  // The same box on two screenshots in a row: the output is drawn and stays.
  host::testing::PixelBox red;
  host::testing::PixelBox before;
  test_support::wait_until([&] {
    red = host::testing::take_screenshot(display_).box(
        [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; });
    const bool same = red.left == before.left && red.top == before.top &&
                      red.right == before.right && red.bottom == before.bottom;
    before = red;
    return red.left >= 0 && red.right > red.left + 20 && same;
  }, kDeadline, std::chrono::milliseconds(100));
  ASSERT_GE(red.left, 0) << "the red cells never showed";
  const double cell_width = (red.right - red.left + 1) / 11.0;
  const double cell_height = red.bottom - red.top + 1;
  const int y = static_cast<int>(red.top - cell_height / 2);
  const int from = static_cast<int>(red.left + 1);
  const int to = static_cast<int>(red.left + 5 * cell_width - 2);  // inside the fifth cell

  xdotool({"mousemove", std::to_string(from), std::to_string(y)});
  xdotool({"mousedown", "1"});
  for (int step = 1; step <= 4; ++step) {
    const int x = from + (to - from) * step / 4;
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
  }
  xdotool({"mouseup", "1"});

  std::string copied;
  test_support::wait_until([&] {
    copied = display_.run({program_path("xclip"), "-o", "-selection", "clipboard"}).out;
    return !copied.empty();
  }, kDeadline, std::chrono::milliseconds(100));
  EXPECT_EQ(copied, "hello");

  // Paste types the clipboard's text into the shell's program.
  type_line("exec cat > pasted");
  key("ctrl+shift+v");
  key("Return");
  EXPECT_EQ(wait_for_file("pasted", [](const std::string& s) { return !s.empty(); }), "hello\n");
}

INSTANTIATE_TEST_SUITE_P(Us, MouseDisplayTest, ::testing::Values("us"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vexa::main
