// Runs the sequence cases of testdata/conformance.txt: each feeds bytes into a fresh terminal
// and checks rows, cells, the cursor and the replies as xterm gives them. The file's head
// says how a case is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

// Undoes the file's escapes: \e \a \b \r \n \t \\ and \xHH.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'e': out.push_back('\x1b'); break;
      case 'a': out.push_back('\a'); break;
      case 'b': out.push_back('\b'); break;
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        unsigned value = 0;
        std::from_chars(text.data() + i + 1, text.data() + std::min(i + 3, text.size()), value,
                        16);
        out.push_back(static_cast<char>(value));
        i += 2;
        break;
      }
      default: out.push_back(c); break;
    }
  }
  return out;
}

struct Check {
  int line = 0;
  std::string what;  // row, text, cursor, reply or clipboard-write
  std::string argument;
};

struct Case {
  std::string name;
  int line = 0;
  std::uint16_t cols = 80;
  std::uint16_t rows = 24;
  std::optional<std::string> clipboard;
  std::string feed;
  std::vector<Check> checks;
};

std::vector<Case> load_cases(const std::string& path) {
  std::ifstream in(path);
  std::vector<Case> cases;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("== ")) {
      Case c;
      c.name = line.substr(3);
      c.line = number;
      cases.push_back(std::move(c));
      continue;
    }
    if (cases.empty()) {
      ADD_FAILURE() << path << ":" << number << ": a directive before the first case";
      continue;
    }
    Case& c = cases.back();
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "size") {
      unsigned cols = 0;
      unsigned rows = 0;
      std::sscanf(rest.c_str(), "%ux%u", &cols, &rows);
      c.cols = static_cast<std::uint16_t>(cols);
      c.rows = static_cast<std::uint16_t>(rows);
    } else if (word == "feed") {
      c.feed += unescape(rest);
    } else if (word == "clipboard") {
      c.clipboard = unescape(rest);
    } else {
      c.checks.push_back({number, word, rest});
    }
  }
  return cases;
}

// Cells written in TEXT: UTF-8 characters.
std::size_t cell_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// "R;C" counted from 1.
std::pair<int, int> position(const std::string& text) {
  int row = 0;
  int col = 0;
  std::sscanf(text.c_str(), "%d;%d", &row, &col);
  return {row, col};
}

// The first n cells of a row as the file writes them: "." an empty cell, "~" the right half
// of a wide character, ">" the gap left where a wide character did not fit, else the character.
std::string cells_of(const testing::TestTerminal& t, std::uint16_t y, std::size_t n) {
  const Grid& g = t.screen().grid();
  std::string out;
  for (std::uint16_t x = 0; x < g.cols() && x < n; ++x) {
    const Cell& cell = g.row(y)[x];
    if (cell.has(Cell::spacer)) {
      out += '~';
    } else if (cell.has(Cell::spacer_head)) {
      out += '>';
    } else if (cell.empty()) {
      out += '.';
    } else {
      out += cells_text(&cell, 1, [](std::uint16_t) { return std::u32string_view(); });
    }
  }
  return out;
}

// What no sequence may leave on a page: a right half without its wide left half, or a wide
// left half without its right half.
void expect_whole_wide_characters(const testing::TestTerminal& t) {
  const Grid& g = t.screen().grid();
  for (std::uint16_t y = 0; y < g.rows(); ++y) {
    const Cell* r = g.row(y);
    for (std::uint16_t x = 0; x < g.cols(); ++x) {
      const bool head = r[x].has(Cell::wide);
      const bool tail = r[x].has(Cell::spacer);
      if (tail && (x == 0 || !r[x - 1].has(Cell::wide))) {
        ADD_FAILURE() << "a lone right half at row " << y + 1 << ", column " << x + 1;
      }
      if (head && (x + 1 == g.cols() || !r[x + 1].has(Cell::spacer))) {
        ADD_FAILURE() << "a wide character without its right half at row " << y + 1 << ", column "
                      << x + 1;
      }
    }
  }
}

void run(const Case& c) {
  testing::TestTerminal t(c.cols, c.rows);
  t.feed(c.feed);
  if (c.clipboard) {
    for (const ClipboardRead& read : t.term.take_clipboard_reads()) t.term.answer_clipboard_read(read, *c.clipboard);
  }
  const std::string replies = t.take_replies();
  for (const Check& check : c.checks) {
    SCOPED_TRACE("conformance.txt:" + std::to_string(check.line));
    if (check.what == "row") {
      // row N TEXT: the whole row, trailing blanks trimmed.
      const std::size_t space = check.argument.find(' ');
      const int row = std::stoi(check.argument.substr(0, space));
      const std::string text = space == std::string::npos ? "" : check.argument.substr(space + 1);
      EXPECT_EQ(t.row(static_cast<std::uint16_t>(row - 1)), unescape(text));
    } else if (check.what == "text") {
      // text R;C TEXT: the cells from (R, C) on, one a character of TEXT (ASCII).
      const std::size_t space = check.argument.find(' ');
      const auto [row, col] = position(check.argument.substr(0, space));
      const std::string want = unescape(check.argument.substr(space + 1));
      std::string got = t.row(static_cast<std::uint16_t>(row - 1));
      got.resize(std::max<std::size_t>(got.size(), col - 1 + want.size()), ' ');
      EXPECT_EQ(got.substr(col - 1, want.size()), want);
    } else if (check.what == "cells") {
      // cells R TEXT: the row's first cells, written as cells_of writes them.
      const std::size_t space = check.argument.find(' ');
      const int row = std::stoi(check.argument.substr(0, space));
      const std::string want = check.argument.substr(space + 1);
      EXPECT_EQ(cells_of(t, static_cast<std::uint16_t>(row - 1), cell_count(want)), want);
    } else if (check.what == "cursor") {
      const auto [row, col] = position(check.argument);
      EXPECT_EQ(t.cursor(), std::make_pair(row - 1, col - 1));
    } else if (check.what == "reply") {
      EXPECT_EQ(replies, unescape(check.argument));
    } else if (check.what == "clipboard-write") {
      EXPECT_EQ(t.term.take_clipboard_write(),
                check.argument == "none" ? std::nullopt
                                         : std::optional<std::string>(unescape(check.argument)));
    } else {
      ADD_FAILURE() << "unknown check " << check.what;
    }
  }
  expect_whole_wide_characters(t);
}

TEST(Conformance, SequencesGiveXtermsScreenAndReplies) {
  const std::vector<Case> cases = load_cases(VEXA_TESTDATA_DIR "/conformance.txt");
  ASSERT_FALSE(cases.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " (conformance.txt:" + std::to_string(c.line) + ")");
    run(c);
  }
}

}  // namespace
}  // namespace vexa::vt
