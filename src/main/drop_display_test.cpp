// Files dragged from another program onto a shell in the real window: a file manager's drag
// (a small GTK window offering the files) is dropped with xdotool, and bash and dash read back
// the exact names, whatever characters they hold.
#include "host/testing/app_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexa::main {
namespace {

using host::testing::BackgroundChild;
using host::testing::program_path;
using host::testing::Screenshot;

bool light(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

class DropDisplayTest : public ::testing::TestWithParam<std::string>, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / ".bashrc") << "PS1='$ '\n";
    ASSERT_TRUE(launch(VEXA_PROGRAM, {"SHELL=" + GetParam(), "PS1=$ "})) << vexa_->take_err();
    type_line("echo ready > ready");
    ASSERT_EQ(wait_for_file("ready"), "ready");
  }
  std::string read(const std::filesystem::path& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_P(DropDisplayTest, DroppedNamesAreTypedSoTheShellReadsThemBackExactly) {
  const std::vector<std::string> names = {"with space", "it's", "dollar $HOME", "back`tick`", "a&b;c|d",
                                          "new\nline", "ünï 日本", "-leading", "\"double\"", "*glob?"};
  std::filesystem::create_directories(dir_ / "drop");
  std::vector<std::string> argv{VEXA_DRAG_DEMO, "source"};
  std::string expected;
  for (const std::string& name : names) {
    const std::filesystem::path path = dir_ / "drop" / name;
    std::ofstream(path) << "x";
    argv.push_back(path.string());
    expected += path.string() + "\n";
  }
  BackgroundChild source(argv, display_.environment());
  const std::string source_window = display_.wait_for_window("vexa-drag-source");
  ASSERT_FALSE(source_window.empty()) << source.take_err();
  xdotool({"windowmove", "--sync", source_window, "1000", "560"});
  xdotool({"windowactivate", "--sync", source_window});

  xdotool({"windowactivate", "--sync", window_});
  type("printf '%s\\n' >dropped ");
  xdotool({"windowraise", source_window});
  // The source is the top of the window manager's stack and the typed line is drawn.
  ASSERT_TRUE(wait_until([&] {
    const std::string stack =
        display_.run({program_path("xprop"), "-root", "_NET_CLIENT_LIST_STACKING"}).out;
    const auto top = stack.rfind("0x");
    return top != std::string::npos &&
           std::stoul(stack.substr(top), nullptr, 16) == std::stoul(source_window);
  })) << "the source window was not raised";
  wait_for_still_screen();
  const int before = screenshot().count(light);
  drag_pointer(window_centre(source_window), {400, 300});
  // The names are typed: the line grows by many characters.
  ASSERT_TRUE(wait_for_screen([&](const Screenshot& shot) { return shot.count(light) > before + 2000; }))
      << vexa_->take_err();
  keep_screenshot("drop-" + std::filesystem::path(GetParam()).filename().string());
  xdotool({"windowactivate", "--sync", window_});
  key("Return");
  std::string got;
  EXPECT_TRUE(wait_until([&] { return (got = read("dropped")) == expected; })) << got;
}

INSTANTIATE_TEST_SUITE_P(Shells, DropDisplayTest, ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const auto& info) { return std::filesystem::path(info.param).filename().string(); });

}  // namespace
}  // namespace vexa::main
