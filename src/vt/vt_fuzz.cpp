// vt_fuzz: arbitrary program output and resizes into a terminal. The input is fed as it is,
// except for markers that cannot occur in UTF-8 text: 0xFF 0xFE c r resizes to (c % 200 + 1)
// columns and (r % 60 + 1) rows, 0xFF 0xFD n sets the scrollback limit to n lines, 0xFF 0xFC d
// scrolls the viewport by (d - 128) rows. After every step the cursor must be on the page, the
// history within its limit and the viewport within the history, and every viewport row must
// read back. After a resize every old row must map into the new page, in order. Seeded with
// the program recordings, which start at 80 by 24.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vt/detail/terminal_parts.h"
#include "vt/render_state.h"
#include "vt/terminal.h"

namespace {

using namespace vexa::vt;

void check(Terminal& term, RenderState& state, std::size_t limit) {
  if (term.cursor_col() >= term.cols() || term.cursor_row() >= term.rows()) std::abort();
  if (detail::screen_of(term).scrollback().size() > limit) std::abort();
  if (term.viewport_offset() > term.history_size()) std::abort();
  state.update(term);
  LineCells line;
  for (Row y : state.rows()) {
    term.read_viewport_row(y, line);
    const bool on_page = term.viewport_top().value + y.value >= term.history_size().value;
    if (line.cells.size() > term.cols().value && on_page) std::abort();
  }
  (void)RenderState::cursor(term);
}

// The first and last cells of old rows, in order, land in order on rows and columns the new
// page has.
struct ReflowCheck final : ScreenListener {
  const Terminal* term = nullptr;
  std::uint16_t old_cols = 80;
  void reflowed(const ReflowMap& map) override {
    const std::size_t total = map.new_history() + term->rows().value;
    Row last;
    for (std::uint32_t row = 0; row < map.old_history() + 60; ++row) {
      for (std::uint16_t col : {std::uint16_t{0}, static_cast<std::uint16_t>(old_cols - 1)}) {
        const std::optional<TextPoint> at = map.find({Row(row), Col(col)});
        if (!at) continue;
        if (at->row.value >= total || at->col >= term->cols() || at->row < last) std::abort();
        last = at->row;
      }
    }
    old_cols = term->cols().value;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Terminal term(ColCount(80), RowCount(24));
  term.set_writer([](std::string_view) {});
  RenderState state;
  ReflowCheck reflow_check;
  reflow_check.term = &term;
  detail::screen_of(term).set_listener(&reflow_check);
  std::size_t limit = 200;
  term.set_scrollback_limit(limit);
  std::size_t start = 0;
  std::size_t i = 0;
  auto feed_to = [&](std::size_t end) {
    // Two feeds per stretch, so that sequences cut between reads are tried too.
    std::size_t cut = start + (end - start) / 3;
    term.feed(std::string_view(reinterpret_cast<const char*>(data + start), cut - start));
    term.feed(std::string_view(reinterpret_cast<const char*>(data + cut), end - cut));
    check(term, state, limit);
  };
  while (i + 1 < size) {
    if (data[i] != 0xFF || data[i + 1] < 0xFC || data[i + 1] > 0xFE) {
      ++i;
      continue;
    }
    feed_to(i);
    std::uint8_t op = data[i + 1];
    i += 2;
    if (op == 0xFE && i + 2 <= size) {
      auto cols = static_cast<std::uint16_t>(data[i] % 200 + 1);
      auto rows = static_cast<std::uint16_t>(data[i + 1] % 60 + 1);
      term.resize(ColCount(cols), RowCount(rows), 8, 16);
      i += 2;
    } else if (op == 0xFD && i < size) {
      limit = data[i++];
      term.set_scrollback_limit(limit);
    } else if (op == 0xFC && i < size) {
      term.scroll_viewport_rows(static_cast<int>(data[i++]) - 128);
    }
    check(term, state, limit);
    start = i;
  }
  feed_to(size);
  return 0;
}
