// vt_fuzz: arbitrary program output, resizes, scrollback reads and a selection into a
// terminal. The input is fed as it is, except for markers that cannot occur in UTF-8 text:
//   0xFF 0xFE c r      resize to (c % 200 + 1) columns and (r % 60 + 1) rows
//   0xFF 0xFD n        set the scrollback limit to n lines
//   0xFF 0xFC d        scroll the viewport by (d - 128) rows
//   0xFF 0xFB a b c d  select from row a, column b to row c, column d (each taken modulo the
//                      rows and columns there are), which then follows its text as the
//                      terminal's own selection does: through history drops and reflows
// After every step what must always hold is checked: the cursor on the page, the history
// within its limit, the viewport within the history, no right half of a wide character
// without its left half and no left half without its right (on the page and in the history),
// every history row readable, the selection on rows and columns there are and its text
// readable. After a resize every old row must map into the new page, in order. Seeded with the
// program recordings, which start at 80 by 24, and with what earlier runs found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <source_location>
#include <string_view>

#include "vt/detail/terminal_parts.h"
#include "vt/render_state.h"
#include "vt/selection.h"
#include "vt/terminal.h"

namespace {

using namespace vexa::vt;

// A finding names the invariant it broke.
void require(bool ok, std::source_location at = std::source_location::current()) {
  if (ok) return;
  std::fprintf(stderr, "vt_fuzz.cpp:%u: an invariant broke\n", static_cast<unsigned>(at.line()));
  std::abort();
}

// Both halves of every wide character are there.
void check_wide_halves(const LineCells& line) {
  const std::size_t n = line.cells.size();
  for (std::size_t x = 0; x < n; ++x) {
    if (line.cells[x].has(Cell::spacer)) require(x > 0 && line.cells[x - 1].has(Cell::wide));
    if (line.cells[x].has(Cell::wide)) require(x + 1 < n && line.cells[x + 1].has(Cell::spacer));
  }
}

// Follows the screen's rows as the terminal's own row follower does: the selection through
// history drops and reflows, and each reflow's map checked (the first and last cells of old
// rows land, in order, on rows and columns the new page has).
struct Follower final : ScreenListener {
  const Terminal* term = nullptr;
  std::uint16_t old_cols = 80;
  std::optional<SelectionRange> selection;

  // RIS starts a page of its own size, with no history and no reflow.
  void screen_reset() override { old_cols = term->cols().value; }
  void history_dropped(RowCount lines) override {
    if (selection) selection = after_history_dropped(*selection, lines);
  }
  void reflowed(const ReflowMap& map) override {
    const std::size_t total = map.new_history() + term->rows().value;
    Row last;
    for (std::uint32_t row = 0; row < map.old_history() + 60; ++row) {
      for (std::uint16_t col : {std::uint16_t{0}, static_cast<std::uint16_t>(old_cols - 1)}) {
        const std::optional<TextPoint> at = map.find({Row(row), Col(col)});
        if (!at) continue;
        require(at->row.value < total && at->col < term->cols() && at->row >= last);
        last = at->row;
      }
    }
    old_cols = term->cols().value;
    if (selection) {
      selection = after_reflow(*selection, map);
      // A selection that moved with its text stands on the new page.
      if (selection) {
        require(selection->end.row.value < total && selection->end.col < term->cols());
        require(!(selection->end.row < selection->start.row));
      }
    }
  }
};

struct Checker {
  explicit Checker(Terminal& t) : term(t) {}

  Terminal& term;
  RenderState state;
  Follower follower;
  std::size_t limit = 200;
  LineCells line;

  void read_history_row(std::size_t i) {
    term.read_row(Row(static_cast<std::uint32_t>(i)), line);
    require(line.cells.size() <= 0xFFFF);
    check_wide_halves(line);
    (void)line.text();
  }

  // `whole` reads every history row, after the steps that rewrite it; else the newest few,
  // which the output since the last step may have pushed.
  void check(bool whole) {
    require(term.cursor_col() < term.cols() && term.cursor_row() < term.rows());
    const Screen& screen = detail::screen_of(term);
    require(screen.scrollback().size() <= limit);
    require(term.viewport_offset() <= term.history_size());
    const std::size_t history = term.history_size().value;
    for (std::size_t i = whole || history < 4 ? 0 : history - 4; i < history; ++i) {
      read_history_row(i);
    }
    for (std::uint16_t y = 0; y < term.rows().value; ++y) {
      term.read_row(Row(static_cast<std::uint32_t>(history + y)), line);
      require(line.cells.size() == term.cols().value);
      check_wide_halves(line);
    }
    state.update(term);
    for (Row y : state.rows()) {
      term.read_viewport_row(y, line);
      const bool on_page = term.viewport_top().value + y.value >= term.history_size().value;
      require(line.cells.size() <= term.cols().value || !on_page);
    }
    (void)RenderState::cursor(term);
    if (follower.selection) {
      (void)selection_text(term, *follower.selection);
      (void)selection_row_spans(*follower.selection, term.cols());
    }
  }

  void select(const std::uint8_t* at) {
    const std::uint32_t total = term.total_rows().value;
    const std::uint16_t cols = term.cols().value;
    const TextPoint a{Row(at[0] % total), Col(static_cast<std::uint16_t>(at[1] % cols))};
    const TextPoint b{Row(at[2] % total), Col(static_cast<std::uint16_t>(at[3] % cols))};
    follower.selection = ordered(a, b);
    // What a double and a triple click would take there.
    (void)word_at(term, a);
    (void)line_at(term, b);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Terminal term(ColCount(80), RowCount(24));
  term.set_writer([](std::string_view) {});
  Checker checker(term);
  checker.follower.term = &term;
  detail::screen_of(term).set_listener(&checker.follower);
  term.set_scrollback_limit(checker.limit);
  std::size_t start = 0;
  std::size_t i = 0;
  auto feed_to = [&](std::size_t end) {
    // Two feeds per stretch, so that sequences cut between reads are tried too.
    std::size_t cut = start + (end - start) / 3;
    term.feed(std::string_view(reinterpret_cast<const char*>(data + start), cut - start));
    term.feed(std::string_view(reinterpret_cast<const char*>(data + cut), end - cut));
    checker.check(false);
  };
  while (i + 1 < size) {
    if (data[i] != 0xFF || data[i + 1] < 0xFB || data[i + 1] > 0xFE) {
      ++i;
      continue;
    }
    feed_to(i);
    std::uint8_t op = data[i + 1];
    i += 2;
    bool whole = false;
    if (op == 0xFE && i + 2 <= size) {
      auto cols = static_cast<std::uint16_t>(data[i] % 200 + 1);
      auto rows = static_cast<std::uint16_t>(data[i + 1] % 60 + 1);
      term.resize(ColCount(cols), RowCount(rows), 8, 16);
      i += 2;
      whole = true;
    } else if (op == 0xFD && i < size) {
      checker.limit = data[i++];
      term.set_scrollback_limit(checker.limit);
      whole = true;
    } else if (op == 0xFC && i < size) {
      term.scroll_viewport_rows(static_cast<int>(data[i++]) - 128);
    } else if (op == 0xFB && i + 4 <= size) {
      checker.select(data + i);
      i += 4;
    }
    checker.check(whole);
    start = i;
  }
  feed_to(size);
  checker.check(true);
  detail::screen_of(term).set_listener(nullptr);
  return 0;
}
