// A program's clipboard read (OSC 52 "?") in the real window: a small reader in the shell's
// terminal asks for the clipboard that xclip holds; it gets the text only once the user allows
// it in the prompt, and nothing after Deny, when the settings deny every read, or when the user
// types on as the question opens.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
  // The question shows: a box of the dialog's surface colour well inside the window.
  bool question_shown() const {
    const terminal::Rgb8 surface =
        render::build_ui_palette(app::Settings::defaults(true).appearance(), true).surface.rgb;
    const host::testing::Screenshot shot = screenshot();
    const PixelBox box = shot.box(near_color(surface.r, surface.g, surface.b, 1), 100);
    return !box.empty() && box.left > shot.width / 6 && box.right < shot.width - shot.width / 6;
  }
  // Runs the reader; the keys, pressed one after another, answer the question (none: no key is
  // pressed).
  std::string read_with(const std::vector<std::string>& keys, const std::string& name) {
    type_line("/usr/bin/python3 reader.py " + name);
    if (!keys.empty()) {
      EXPECT_TRUE(wait_until([&] { return question_shown(); })) << "the question never showed";
      // The question drops the keys of its first half second, by the clock: this wait is on
      // that clock.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      keep_screenshot("clipboard-read-" + name);
      for (const std::string& answer : keys) key(answer);
    }
    return wait_for_file(name);
  }
};

TEST_F(ClipboardReadDisplayTest, AllowGivesTheTextAndDenyGivesNone) {
  start(host::testing::kBlackTheme);
  // Allow is reached only by moving the focus to it; Return on the fresh question denies.
  EXPECT_EQ(read_with({"Tab", "Return"}, "allowed"), "from xclip");
  EXPECT_EQ(read_with({"Return"}, "denied"), "none");
  // Allow lasts only for the question it answered.
  EXPECT_EQ(read_with({"Escape"}, "asked-again"), "none");
}

// Typing on as the question opens answers nothing, though "cat" holds the "a" of Allow.
TEST_F(ClipboardReadDisplayTest, TypingAsTheQuestionOpensGivesNoReply) {
  start(host::testing::kBlackTheme);
  ASSERT_FALSE(question_shown()) << "no question before the read";
  type_line("/usr/bin/python3 reader.py typed");
  ASSERT_TRUE(wait_until([&] { return question_shown(); })) << "the question never showed";
  type("cat");
  EXPECT_EQ(wait_for_file("typed"), "none");
  EXPECT_TRUE(question_shown()) << "the typing left the question up";
}

TEST_F(ClipboardReadDisplayTest, ReadsDeniedInTheSettingsGetNoReply) {
  start(std::string(host::testing::kBlackTheme) + "[terminal.clipboard]\nreads=deny\n");
  EXPECT_EQ(read_with({}, "refused"), "none");
}

}  // namespace
}  // namespace vexa::main
