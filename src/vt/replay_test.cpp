// Replays the output of real programs (vim, less, htop, ls --color and bash with readline,
// recorded in a pseudo-terminal by testdata/record.sh) and compares the screen with the one
// tmux showed for the same bytes. On a difference it prints the rows that differ.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

struct Fixture {
  std::string bytes;
  unsigned cols = 0;
  unsigned rows = 0;
  int cursor_x = 0;
  int cursor_y = 0;
  std::vector<std::string> screen;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Fixture load(const std::string& name) {
  const std::string dir = VEXA_TESTDATA_DIR;
  Fixture f;
  f.bytes = read_file(dir + "/" + name + ".bytes");
  std::istringstream screen(read_file(dir + "/" + name + ".screen"));
  std::string header;
  std::getline(screen, header);
  std::sscanf(header.c_str(), "%ux%u cursor %d %d", &f.cols, &f.rows, &f.cursor_x, &f.cursor_y);
  for (std::string line; std::getline(screen, line);) f.screen.push_back(trim_right(line));
  f.screen.resize(f.rows);
  return f;
}

class Replay : public ::testing::TestWithParam<const char*> {};

TEST_P(Replay, ScreenMatchesTheRecording) {
  const Fixture f = load(GetParam());
  ASSERT_FALSE(f.bytes.empty());
  ASSERT_GT(f.cols, 0u);
  testing::TestTerminal t(static_cast<std::uint16_t>(f.cols), static_cast<std::uint16_t>(f.rows));
  t.feed(f.bytes);
  int differing = 0;
  for (std::uint16_t y = 0; y < f.rows; ++y) {
    const std::string got = t.row(y);
    if (got != f.screen[y]) {
      ++differing;
      ADD_FAILURE() << "row " << y << "\n  want: " << f.screen[y] << "\n  got:  " << got;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(t.cursor(), (std::pair<int, int>{f.cursor_y, f.cursor_x}));
}

INSTANTIATE_TEST_SUITE_P(Programs, Replay,
                         ::testing::Values("vim", "less", "htop", "ls", "bash"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vexa::vt
