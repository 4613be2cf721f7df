// A program's clipboard read (OSC 52 "?") in the real window: a small reader in the shell's
// terminal asks for the clipboard that xclip holds; it gets the text only once the user clicks
// Allow in the prompt, and nothing after Deny, when the settings deny every read, or whatever
// the user types as the question opens or a moment later. The question goes once the program
// that asked has ended.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app/model/settings.h"
#include "render/ui_palette.h"

namespace vexa::main {
namespace {

using host::testing::near_color;
using host::testing::PixelBox;

// Sends the read, waits at most three seconds for the reply in raw mode and writes the decoded
// text to the file named by its argument ("none" when no reply came).
constexpr const char* kReader = R"(import base64, os, select, sys, termios, time, tty
fd = sys.stdin.fileno()
saved = termios.tcgetattr(fd)
tty.setraw(fd)
reply = b''
try:
    os.write(sys.stdout.fileno(), b'\x1b]52;c;?\x07')
    end = time.time() + 3
    while time.time() < end and not (reply.endswith(b'\x07') or reply.endswith(b'\x1b\\')):
        ready, _, _ = select.select([fd], [], [], max(end - time.time(), 0))
        if ready:
            reply += os.read(fd, 4096)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, saved)
text = 'none'
if b';' in reply:
    text = base64.b64decode(reply.split(b';')[-1].rstrip(b'\x07').rstrip(b'\x1b\\')).decode()
open(sys.argv[1], 'w').write(text + '\n')
)";

class ClipboardReadDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void start(const std::string& settings) {
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    std::ofstream(dir_ / "reader.py") << kReader;
    ASSERT_TRUE(launch(VEXA_PROGRAM, {}, settings)) << vexa_->take_err();
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
    // xclip stays behind to serve the text; its output must not hold the pipe open.
    display_.run({"/bin/sh", "-c", "printf 'from xclip' | xclip -selection clipboard >/dev/null 2>&1"});
  }
  // The question: a box of the dialog's surface colour well inside the window; empty when none
  // shows.
  static PixelBox question_box(const host::testing::Screenshot& shot) {
    const terminal::Rgb8 surface = palette().surface.rgb;
    const PixelBox box = shot.box(near_color(surface.r, surface.g, surface.b, 1), 100);
    const bool inside = !box.empty() && box.left > shot.width / 6 && box.right < shot.width - shot.width / 6;
    return inside ? box : PixelBox{};
  }
  bool question_shown() const { return !question_box(screenshot()).empty(); }
  // Clicks Allow: the one button of the question filled with the raised surface colour (Deny,
  // the default, is in the accent colour); its runs of that colour are longer than the edges of
  // the letters have.
  void click_allow() const {
    constexpr int kRun = 12;
    const terminal::Rgb8 raised = palette().surface_raised.rgb;
    const host::testing::PixelTest chip = near_color(raised.r, raised.g, raised.b, 1);
    const host::testing::Screenshot shot = screenshot();
    const PixelBox question = question_box(shot);
    PixelBox allow{shot.width, shot.height, -1, -1};
    for (int y = question.top; y <= question.bottom; ++y) {
      int run = 0;
      for (int x = question.left; x <= question.right; ++x) {
        const host::testing::Pixel p = shot.at(x, y);
        run = chip(p.r, p.g, p.b) ? run + 1 : 0;
        if (run < kRun) continue;
        allow = {std::min(allow.left, x - kRun + 1), std::min(allow.top, y), std::max(allow.right, x),
                 std::max(allow.bottom, y)};
      }
    }
    ASSERT_GE(allow.right, allow.left) << "no Allow button in the question";
    click((allow.left + allow.right) / 2, (allow.top + allow.bottom) / 2);
  }
  // Runs the reader; `answer` answers the question once its first moment has passed (none: the
  // question is left alone).
  std::string read_with(const std::function<void()>& answer, const std::string& name) {
    type_line("/usr/bin/python3 reader.py " + name);
    if (answer) {
      EXPECT_TRUE(wait_until([&] { return question_shown(); })) << "the question never showed";
      // The question drops the keys of its first half second, by the clock: this wait is on
      // that clock.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      keep_screenshot("clipboard-read-" + name);
      answer();
    }
    return wait_for_file(name);
  }

 private:
  static render::UiPalette palette() {
    return render::build_ui_palette(app::Settings::defaults(true).appearance(), true);
  }
};

TEST_F(ClipboardReadDisplayTest, AllowGivesTheTextAndDenyGivesNone) {
  start(host::testing::kBlackTheme);
  // Allow takes the pointer; Return on the question denies.
  EXPECT_EQ(read_with([&] { click_allow(); }, "allowed"), "from xclip");
  EXPECT_EQ(read_with([&] { key("Return"); }, "denied"), "none");
  // Allow lasts only for the question it answered.
  EXPECT_EQ(read_with([&] { key("Escape"); }, "asked-again"), "none");
}

// Typing on as the question opens answers nothing, as it lands or a moment later, once the
// question takes keys: not "cat", which holds the "a" of Allow, nor Tab or an arrow to move the
// focus before Return, as a shell user finishing a completion types.
TEST_F(ClipboardReadDisplayTest, TypingAsTheQuestionOpensGivesNoReply) {
  start(host::testing::kBlackTheme);
  ASSERT_FALSE(question_shown()) << "no question before the read";
  const std::vector<std::vector<std::string>> sequences = {
      {"c", "a", "t"}, {"Return"}, {"space"}, {"Tab", "Return"}, {"l", "s", "Tab", "Return"}, {"Right", "Return"},
  };
  for (const auto after : {std::chrono::milliseconds(100), std::chrono::milliseconds(1000)}) {
    for (std::size_t i = 0; i < sequences.size(); ++i) {
      const std::string name = "typed-" + std::to_string(after.count()) + "-" + std::to_string(i);
      type_line("/usr/bin/python3 reader.py " + name);
      ASSERT_TRUE(wait_until([&] { return question_shown(); })) << "the question never showed";
      // The question's first moment is by the clock: these waits are on that clock.
      std::this_thread::sleep_for(after);
      for (const std::string& stroke : sequences[i]) key(stroke);
      EXPECT_EQ(wait_for_file(name), "none") << name;
      if (after < std::chrono::milliseconds(500)) {
        EXPECT_TRUE(question_shown()) << name << ": the typing left the question up";
      }
      if (question_shown()) key("Escape");
      ASSERT_TRUE(wait_until([&] { return !question_shown(); })) << name << ": the question stayed up";
    }
  }
}

// The program that asked ends unanswered: its question goes with it.
TEST_F(ClipboardReadDisplayTest, TheQuestionGoesWhenItsProgramEnds) {
  start(host::testing::kBlackTheme);
  type_line("exec /usr/bin/python3 reader.py ended");
  ASSERT_TRUE(wait_until([&] { return question_shown(); })) << "the question never showed";
  EXPECT_EQ(wait_for_file("ended"), "none");
  EXPECT_TRUE(wait_until([&] { return !question_shown(); })) << "the question outlived its program";
  keep_screenshot("clipboard-read-ended");
}

TEST_F(ClipboardReadDisplayTest, ReadsDeniedInTheSettingsGetNoReply) {
  start(std::string(host::testing::kBlackTheme) + "[terminal.clipboard]\nreads=deny\n");
  EXPECT_EQ(read_with({}, "refused"), "none");
}

}  // namespace
}  // namespace vexa::main
