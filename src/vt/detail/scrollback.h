// scrollback: the lines that scrolled off the top of the primary screen, kept in a compact
// form (text plus attribute runs, trailing blanks dropped) with a line limit. Encoded lines
// sit back to back in large blocks, so a line costs its bytes and an index entry, not an
// allocation. Lines are decoded into LineCells when something reads them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vt/cell.h"
#include "vt/detail/grid.h"
#include "vt/detail/style_table.h"

namespace vexa::vt {

// Reads a screen row into a LineCells, with styles looked up in the table.
void read_grid_row(const Grid& grid, std::uint16_t y, const StyleTable& styles, LineCells& out);

class Scrollback {
 public:
  Scrollback() = default;
  Scrollback(Scrollback&&) noexcept = default;
  Scrollback& operator=(Scrollback&&) noexcept = default;

  // The limit in lines; none keeps every line.
  void set_limit(std::optional<std::size_t> limit);
  std::optional<std::size_t> limit() const { return limit_; }

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }

  // Whether the history grew by the line: not when it keeps no lines, nor when its oldest
  // line went to keep it within its limit.
  bool push_row(const Grid& grid, std::uint16_t y, const StyleTable& styles);
  void push_line(const LineCells& line);
  // 0 is the oldest line.
  void read(std::size_t i, LineCells& out) const;
  bool wrapped(std::size_t i) const;
  PromptMark prompt(std::size_t i) const;
  // Takes the newest line out (to pull it back onto a growing screen).
  void pop_newest(LineCells& out);
  void clear();

  // Calls fn with every hyperlink id still referred to; returns how many lines and runs it
  // looked at.
  template <class F>
  std::size_t for_each_link(F&& fn) const;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::size_t lines = 0;
  };
  // Where a line's record starts: the block's sequence number and the offset in it.
  struct Ref {
    std::uint32_t block;
    std::uint32_t offset;
  };

  const char* record(std::size_t i) const;
  // Room for a record of up to `bound` bytes at the end of the newest block.
  char* reserve(std::size_t bound);
  // Whether the history grew (the oldest line did not go for it).
  bool commit(std::size_t size);
  void drop_oldest();
  void trim();
  // A row of plain cells (below 0x80, no flags) in many styles, as coloured text is: its
  // bytes to text and its runs from run on, from one pass that marks where the style changes.
  // Returns where the runs end, or null when a cell is not plain.
  template <class StyleOf>
  static char* plain_runs(const Cell* cells, std::size_t n, char* text, char* run,
                          StyleOf&& style_of);
  // No cell at or right of `bound` is other than the default blank.
  template <class StyleOf>
  bool encode(const Cell* cells, std::uint16_t cols, std::uint16_t bound, bool wrapped,
              PromptMark prompt, StyleOf&& style_of);

  std::deque<Ref> index_;
  std::deque<Block> blocks_;
  std::uint32_t first_block_ = 0;  // the sequence number of blocks_.front()
  Block spare_;                    // a freed block kept for the next one needed
  std::vector<std::pair<std::uint16_t, std::u32string_view>> tail_order_;  // encode's scratch
  std::optional<std::size_t> limit_ = 10000;
};

namespace detail {
// Encoded line layout: a header (flags byte, column count, text length, run count), one
// record per cell, then the runs.
struct RunRecord {
  std::uint16_t start;
  std::uint16_t link;
  Style style;
};
inline constexpr std::size_t line_header = 9;
inline constexpr std::size_t run_size = 4 + sizeof(Style);
std::size_t run_count(const char* line);
RunRecord run_at(const char* line, std::size_t i);
}  // namespace detail

template <class F>
std::size_t Scrollback::for_each_link(F&& fn) const {
  std::size_t scanned = index_.size();
  for (std::size_t i = 0; i < index_.size(); ++i) {
    const char* line = record(i);
    std::size_t n = detail::run_count(line);
    scanned += n;
    for (std::size_t r = 0; r < n; ++r) {
      std::uint16_t link = detail::run_at(line, r).link;
      if (link != 0) fn(link);
    }
  }
  return scanned;
}

}  // namespace vexa::vt
