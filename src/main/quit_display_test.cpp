// Quitting the real window through its own question: the process ends soon after "Quit" is
// confirmed, and what the program keeps on disk is there by then.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vexa::main {
namespace {

using host::testing::program_path;
using host::testing::Screenshot;
using Clock = std::chrono::steady_clock;

class QuitDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  // Asks the window manager to close the window, waits for "Quit vexa?" to show, and confirms
  // it; the time from the confirming key to the end of the process.
  std::chrono::milliseconds confirm_quit() {
    EXPECT_TRUE(wait_for_still_screen());
    const Screenshot before = screenshot();
    display_.run({program_path("wmctrl"), "-i", "-c", window_});
    EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != before.rgb; }))
        << "no question";
    xdotool({"windowactivate", "--sync", window_});
    // The first Return shows the keyboard focus on "Quit", the second presses it.
    const Screenshot asked = screenshot();
    xdotool({"key", "Return"});
    EXPECT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != asked.rgb; }));
    const Clock::time_point confirmed = Clock::now();
    xdotool({"key", "Return"});
    const std::optional<int> status = vexa_->wait(std::chrono::seconds(30));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - confirmed);
    EXPECT_EQ(status, std::optional<int>(0)) << vexa_->take_err();
    vexa_.reset();
    return took;
  }
};

// The program ends well within a second of the confirmation (it took 5 s: the shell's reader
// polled its pty until the wait for the threads gave up), and its shell ends as a hung-up shell
// does, keeping its history.
TEST_F(QuitDisplayTest, EndsSoonAfterTheConfirmation) {
  ASSERT_TRUE(launch(VEXA_PROGRAM)) << vexa_->take_err();
  type_line("echo typed-before-quitting > typed");
  ASSERT_EQ(wait_for_file("typed"), "typed-before-quitting");
  EXPECT_LT(confirm_quit(), std::chrono::milliseconds(1000));
  // The shell was hung up, not killed: it kept its history.
  EXPECT_TRUE(wait_until([&] {
    std::ifstream in(dir_ / ".bash_history");
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("typed-before-quitting") != std::string::npos;
  }));
}

}  // namespace
}  // namespace vexa::main
