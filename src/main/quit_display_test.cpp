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

class QuitDisplayTest : public ::testing::Test, protected host::testing::AppWindow {};

// The program ends well within a second of the confirmation (it took 5 s: the shell's reader
// polled its pty until the wait for the threads gave up), and its shell ends as a hung-up shell
// does, keeping its history.
TEST_F(QuitDisplayTest, EndsSoonAfterTheConfirmation) {
  ASSERT_TRUE(launch(VEXA_PROGRAM)) << vexa_->take_err();
  type_line("echo typed-before-quitting > typed");
  ASSERT_EQ(wait_for_file("typed"), "typed-before-quitting");
  const auto took = quit_through_question();
  ASSERT_TRUE(took.has_value()) << "still running";
  EXPECT_LT(*took, std::chrono::milliseconds(1000));
  EXPECT_TRUE(wait_until([&] {
    std::ifstream in(dir_ / ".bash_history");
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("typed-before-quitting") != std::string::npos;
  }));
}

}  // namespace
}  // namespace vexa::main
