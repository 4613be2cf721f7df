// test_terminal: a Terminal of a given size for tests, with feed() and row text helpers.
#pragma once

#include <string>
#include <vector>

#include "vt/terminal.h"

namespace vexa::vt::testing {

struct TestTerminal {
  Terminal term;
  std::string replies;

  TestTerminal(std::uint16_t cols, std::uint16_t rows) : term(cols, rows) {
    term.set_writer([this](std::string_view r) { replies.append(r); });
  }
  TestTerminal& feed(std::string_view bytes) {
    term.feed(bytes);
    return *this;
  }
  // The active page's row y (0 = top of the screen), trailing blanks trimmed.
  std::string row(std::uint16_t y) const {
    return term.screen().row_text(term.screen().history_size() + y);
  }
  // The whole screen, rows joined by newlines, trailing empty rows dropped.
  std::string screen_text() const {
    std::string out;
    std::size_t keep = 0;
    for (std::uint16_t y = 0; y < term.screen().rows(); ++y) {
      out += row(y);
      if (!row(y).empty()) keep = out.size();
      out.push_back('\n');
    }
    out.resize(keep);
    return out;
  }
  std::pair<int, int> cursor() const {
    return {term.screen().cursor().y, term.screen().cursor().x};
  }
  std::string take_replies() {
    std::string out;
    out.swap(replies);
    return out;
  }
};

}  // namespace vexa::vt::testing
