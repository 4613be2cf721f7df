// Replays the output of real programs (vim, less, htop, ls --color, bash with readline and
// screens of vttest, recorded in a pseudo-terminal by testdata/record.sh) and compares the
// screen with the one tmux showed for the same bytes, cell by cell: the text, then each
// cell's attributes and colours. On a difference it prints the rows or cells that differ.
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
  std::vector<std::string> styled;  // the rows with the SGR sequences tmux draws them with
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
  std::istringstream styled(read_file(dir + "/" + name + ".styles"));
  for (std::string line; std::getline(styled, line);) f.styled.push_back(line);
  f.styled.resize(f.rows);
  return f;
}

// What shows of a cell's style: a blank cell shows only its background (inverse included).
std::string shown_style(const LineCells& line, const Cell& cell) {
  const Style& s = line.style(cell);
  const auto colour = [](const Color& c) {
    return std::to_string(static_cast<int>(c.kind)) + ":" + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b);
  };
  const bool blank = cell.empty() || cell.cp() == U' ';
  std::string out = "bg " + colour(s.bg) + " inverse " + std::to_string((s.flags & attr::inverse) != 0);
  if (blank) return out;
  return out + " fg " + colour(s.fg) + " flags " + std::to_string(s.flags & ~attr::overline) +
         " underline " + std::to_string(static_cast<int>(s.underline));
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

  // tmux's styled rows drawn one by one into a second terminal give the recording's
  // attributes in cells, to compare with the replay's. A row's attributes carry on from the
  // row above, as tmux writes them; cells past the last one tmux writes (blanks it keeps no
  // colour for) are not compared.
  testing::TestTerminal want(static_cast<std::uint16_t>(f.cols), static_cast<std::uint16_t>(f.rows));
  want.feed("\x1b[?7l");
  std::vector<std::size_t> written(f.rows);
  for (std::uint16_t y = 0; y < f.rows; ++y) {
    want.feed("\x1b[" + std::to_string(y + 1) + ";1H" + f.styled[y]);
    const CursorState& at = want.screen().cursor();
    written[y] = at.x + std::size_t{at.pending_wrap};
  }
  int styles_differing = 0;
  LineCells got_line;
  LineCells want_line;
  for (std::uint16_t y = 0; y < f.rows; ++y) {
    t.screen().read_row(t.screen().history_size() + y, got_line);
    want.screen().read_row(want.screen().history_size() + y, want_line);
    for (std::size_t x = 0; x < written[y] && x < got_line.cells.size(); ++x) {
      const std::string got = shown_style(got_line, got_line.cells[x]);
      const std::string expected = shown_style(want_line, want_line.cells[x]);
      if (got != expected && ++styles_differing <= 10) {
        ADD_FAILURE() << "row " << y << " column " << x << "\n  want: " << expected
                      << "\n  got:  " << got;
      }
    }
  }
  EXPECT_EQ(styles_differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, Replay,
                         ::testing::Values("vim", "less", "htop", "ls", "bash", "vttest_cursor_1",
                                           "vttest_screen_1", "vttest_screen_2", "vttest_editing_1",
                                           "vttest_editing_2", "vttest_editing_3"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vexa::vt
