// Files handed to the running window by a second start, over a session bus of the test's own:
// the second process hands them over and ends, the window shows its hand-off page, and "Paste
// Paths" types the quoted paths into the shell. Files from a later start join the page already
// open. A second start without files opens a window of its own, as it always did.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::program_path;
using host::testing::Screenshot;

class HandOffDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    bus_ = std::make_unique<BackgroundChild>(
        std::vector<std::string>{program_path("dbus-daemon"), "--session", "--nofork",
                                 "--print-address=1"},
        host::testing::environment_with({}));
    ASSERT_TRUE(wait_until([&] {
      address_ += bus_->take_out();
      return address_.find('\n') != std::string::npos;
    })) << bus_->take_err();
    address_.resize(address_.find('\n'));
    ASSERT_TRUE(launch(VEXA_PROGRAM, {bus()})) << vexa_->take_err();
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
  }
  void TearDown() override {
    // The program goes before its bus.
    if (vexa_) vexa_->stop(std::chrono::seconds(10));
    vexa_.reset();
  }
  std::string bus() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }
  // "p" presses Paste Paths on the page; the typed "cat " then writes the files to "copied".
  void paste_paths_into_cat() {
    xdotool({"windowactivate", "--sync", window_});
    key("p");
    type_line("> copied");
  }
  std::string copied() const {
    std::ifstream in(dir_ / "copied");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> environment() const {
    return display_.environment(
        {bus(), "HOME=" + dir_.string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string()});
  }
  std::string visible_windows() const {
    return display_.run({program_path("xdotool"), "search", "--onlyvisible", "--name", "^vexa$"})
        .out;
  }

  std::unique_ptr<BackgroundChild> bus_;
  std::string address_;
};

TEST_F(HandOffDisplayTest, FilesFromASecondStartArePastedQuotedIntoTheShell) {
  const std::filesystem::path first = dir_ / "it's handed.txt";
  const std::filesystem::path second = dir_ / "second $file";
  std::ofstream(first) << "from the first\n";
  std::ofstream(second) << "from the second\n";
  type("cat ");
  ASSERT_TRUE(wait_for_still_screen());
  const Screenshot before = screenshot();

  const auto handed =
      host::testing::run_child({VEXA_PROGRAM, first.string(), second.string()}, environment());
  EXPECT_EQ(handed.status, 0) << handed.err;
  EXPECT_EQ(visible_windows().find('\n'), visible_windows().rfind('\n'))
      << "the second start opened a window";
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != before.rgb; }))
      << "no page";
  ASSERT_TRUE(wait_for_still_screen());
  keep_screenshot("hand-off-page");

  // "p" presses Paste Paths; the shell then runs cat with both names as they are.
  paste_paths_into_cat();
  EXPECT_TRUE(wait_until([&] { return copied() == "from the first\nfrom the second\n"; }));
}

TEST_F(HandOffDisplayTest, FilesFromTwoStartsGatherOnOnePage) {
  const std::filesystem::path first = dir_ / "first.txt";
  const std::filesystem::path second = dir_ / "second.txt";
  std::ofstream(first) << "from the first\n";
  std::ofstream(second) << "from the second\n";
  type("cat ");
  ASSERT_TRUE(wait_for_still_screen());
  for (const std::filesystem::path& file : {first, second}) {
    const Screenshot before = screenshot();
    const auto handed = host::testing::run_child({VEXA_PROGRAM, file.string()}, environment());
    EXPECT_EQ(handed.status, 0) << handed.err;
    ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.rgb != before.rgb; }))
        << "the page did not show " << file;
    ASSERT_TRUE(wait_for_still_screen());
  }
  keep_screenshot("hand-off-page-two-starts");

  // The page on top holds both files; once it has pasted them, no other hand-off page is left
  // to cover the shell.
  paste_paths_into_cat();
  EXPECT_TRUE(wait_until([&] { return copied() == "from the first\nfrom the second\n"; }));
}

TEST_F(HandOffDisplayTest, ASecondStartWithoutFilesRunsAWindowOfItsOwn) {
  BackgroundChild again({VEXA_PROGRAM}, environment());
  EXPECT_TRUE(wait_until([&] {
    const std::string windows = visible_windows();
    return std::count(windows.begin(), windows.end(), '\n') == 2;
  })) << again.take_err();
  EXPECT_FALSE(again.wait(std::chrono::milliseconds(0)).has_value()) << "the second start ended";
  EXPECT_EQ(again.stop(std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace vexa::main
