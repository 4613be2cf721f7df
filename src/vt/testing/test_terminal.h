// test_terminal: a Terminal of a given size for tests, with feed() and row text helpers, and
// its screen for the tests of the engine's inside.
#pragma once

#include <string>
#include <vector>

#include "vt/detail/terminal_parts.h"
#include "vt/terminal.h"

namespace vexa::vt::testing {

// A cell counted from the top of the scrollback.
constexpr TextPoint point(std::uint32_t row, std::uint16_t col) { return {Row(row), Col(col)}; }

struct TestTerminal {
  Terminal term;
  std::string replies;

  TestTerminal(std::uint16_t cols, std::uint16_t rows) : term(ColCount(cols), RowCount(rows)) {
    term.set_writer([this](std::string_view r) { replies.append(r); });
  }
  TestTerminal& feed(std::string_view bytes) {
    term.feed(bytes);
    return *this;
  }
  Screen& screen() { return detail::screen_of(term); }
  const Screen& screen() const { return detail::screen_of(term); }
  void resize(std::uint16_t cols, std::uint16_t rows, std::uint32_t cell_width,
              std::uint32_t cell_height) {
    term.resize(ColCount(cols), RowCount(rows), cell_width, cell_height);
  }
  // The active page's row y (0 = top of the screen), trailing blanks trimmed.
  std::string row(std::uint16_t y) const {
    return term.row_text(Row(term.history_size().value + y));
  }
  // The whole screen, rows joined by newlines, trailing empty rows dropped.
  std::string screen_text() const {
    std::string out;
    std::size_t keep = 0;
    for (std::uint16_t y = 0; y < term.rows().value; ++y) {
      out += row(y);
      if (!row(y).empty()) keep = out.size();
      out.push_back('\n');
    }
    out.resize(keep);
    return out;
  }
  std::pair<int, int> cursor() const { return {term.cursor_row().value, term.cursor_col().value}; }
  std::string take_replies() {
    std::string out;
    out.swap(replies);
    return out;
  }
};

}  // namespace vexa::vt::testing
