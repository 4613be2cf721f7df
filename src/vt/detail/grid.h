// grid: the cells of one screen page, as a ring of physical rows behind a logical row map,
// so that scrolling a region moves row indices instead of cells. Per row it keeps the
// soft-wrap flag, the semantic prompt mark and grapheme tails, and per logical row a dirty
// flag for rendering.
// It knows nothing of cursors, modes or scrollback.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unicode/utf8.h"
#include "vt/cell.h"

namespace vexa::vt {

// The code points after the first one of a cell flagged Cell::grapheme. Sixteen code points
// per cluster hold every emoji sequence there is (a family with skin tones takes eleven); a
// program piling up more marks than that loses the rest.
struct Tail {
  static constexpr std::size_t capacity = 15;
  std::uint16_t x = 0;
  std::uint8_t size = 0;
  std::array<char32_t, capacity> cps{};

  std::u32string_view view() const { return {cps.data(), size}; }
};

struct RowMeta {
  bool wrapped = false;  // the text goes on in the next row (autowrap, not a line feed)
  PromptMark prompt = PromptMark::none;
  // Kept with its storage when the row is cleared, so printing clusters allocates only while
  // a row first grows.
  std::vector<Tail> tails;
  // No cell at or right of this column is other than the default blank: the rightmost column
  // written since the row was last cleared (past the row's end for a wide character that met
  // the margin), so that a row going to history is not scanned, nor a scrolled one blanked
  // further.
  std::uint16_t used_bound = 0;
};

class Grid {
 public:
  Grid(std::uint16_t cols, std::uint16_t rows);

  std::uint16_t cols() const { return cols_; }
  std::uint16_t rows() const { return rows_; }

  // A row to write anywhere in.
  Cell* row(std::uint16_t y) { return row_span(y, cols_); }
  // A row to write in only left of column x_end.
  Cell* row_span(std::uint16_t y, std::uint16_t x_end) {
    RowMeta& m = meta_[map_[y]];
    m.used_bound = std::max(m.used_bound, x_end);
    return cells_row(y);
  }
  const Cell* row(std::uint16_t y) const {
    return &cells_[static_cast<std::size_t>(map_[y]) * cols_];
  }
  RowMeta& meta(std::uint16_t y) { return meta_[map_[y]]; }
  const RowMeta& meta(std::uint16_t y) const { return meta_[map_[y]]; }

  // Blanks the whole row: cells, wrap flag, prompt mark and tails.
  void clear_row(std::uint16_t y, Cell blank);
  // Blanks cells [x0, x1) of a row and drops their tails.
  void clear_cells(std::uint16_t y, std::uint16_t x0, std::uint16_t x1, Cell blank);

  // Moves rows [top, bottom] up (or down) by n; the rows brought in are blank.
  void scroll_up(std::uint16_t top, std::uint16_t bottom, std::uint16_t n, Cell blank);
  void scroll_down(std::uint16_t top, std::uint16_t bottom, std::uint16_t n, Cell blank);
  // Copies cells [x0, x1) of one row to another (row moves inside left/right margins).
  void copy_cells(std::uint16_t dst_y, std::uint16_t src_y, std::uint16_t x0, std::uint16_t x1);

  // Grapheme tails.
  void set_tail(std::uint16_t y, std::uint16_t x, std::u32string_view tail);
  void append_tail(std::uint16_t y, std::uint16_t x, char32_t cp);
  // The first code point of the tail of a cell that has none yet.
  void start_tail(std::uint16_t y, std::uint16_t x, char32_t cp);
  // Empty when the cell has none.
  std::u32string_view tail(std::uint16_t y, std::uint16_t x) const;
  void drop_tails(std::uint16_t y, std::uint16_t x0, std::uint16_t x1);
  // Moves tails of a row by `delta` columns for cells [x0, x1) after an insert or delete.
  void shift_tails(std::uint16_t y, std::uint16_t x0, std::uint16_t x1, int delta);

  // Dirty tracking by logical row, for rendering.
  void mark_dirty(std::uint16_t y) { dirty_[y] = 1; }
  void mark_dirty(std::uint16_t top, std::uint16_t bottom);
  void mark_all_dirty() { std::fill(dirty_.begin(), dirty_.end(), 1); }
  bool dirty(std::uint16_t y) const { return dirty_[y] != 0; }
  void clear_dirty() { std::fill(dirty_.begin(), dirty_.end(), 0); }

  // A new size without reflow: rows are cut or added at the bottom, columns at the right.
  void resize(std::uint16_t cols, std::uint16_t rows, Cell blank);

  // The row's text as UTF-8: empty cells read as spaces, spacers are skipped, and trailing
  // blanks are trimmed.
  std::string row_text(std::uint16_t y) const;

 private:
  Cell* cells_row(std::uint16_t y) { return &cells_[static_cast<std::size_t>(map_[y]) * cols_]; }

  std::uint16_t cols_;
  std::uint16_t rows_;
  std::vector<Cell> cells_;       // rows_ physical rows of cols_ cells
  std::vector<std::uint32_t> map_;  // logical row -> physical row
  std::vector<RowMeta> meta_;     // by physical row
  std::vector<std::uint8_t> dirty_;  // by logical row
};

// The text of a row of cells: empty cells read as spaces, spacers are skipped, trailing
// blanks are trimmed. `tail_of(x)` gives the grapheme tail of cell x (empty for none).
template <class TailOf>
std::string cells_text(const Cell* cells, std::size_t n, TailOf&& tail_of) {
  std::string out;
  std::size_t keep = 0;
  for (std::size_t x = 0; x < n; ++x) {
    const Cell& c = cells[x];
    if (c.has(Cell::spacer)) continue;
    if (c.empty() || c.has(Cell::spacer_head)) {
      out.push_back(' ');
      continue;
    }
    unicode::append_utf8(out, c.cp());
    if (c.has(Cell::grapheme)) {
      for (char32_t cp : std::u32string_view(tail_of(static_cast<std::uint16_t>(x)))) {
        unicode::append_utf8(out, cp);
      }
    }
    if (c.cp() != U' ') keep = out.size();
  }
  out.resize(keep);
  return out;
}

}  // namespace vexa::vt
