// reflow_map: where the cells of the primary page went when a resize reflowed it, so that
// what is anchored to its text (search matches, images, the selection) follows the text.
// Rows are counted from the top of the scrollback, before and after.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vt/coordinates.h"

namespace vexa::vt {

class ReflowMap {
 public:
  std::size_t old_history() const { return old_history_; }
  std::size_t new_history() const { return new_history_; }

  // Where the cell went; none when its row left the history or fell off the bottom of the
  // screen. Cells past the end of their line stay on the line's last row, in its last column
  // at most.
  std::optional<TextPoint> find(TextPoint p) const {
    const std::size_t row = p.row.value;
    std::size_t col = p.col.value;
    std::size_t at = row;
    if (row >= old_content_) {
      // The blank rows under the text keep their distance from it.
      at = content_end_ + (row - old_content_);
    } else if (rewrapped_) {
      const RowStart r = old_rows_[row];
      const std::size_t offset = r.offset + col;
      const auto first = new_starts_.begin() + line_first_[r.line];
      const auto last = new_starts_.begin() + line_first_[r.line + 1];
      const auto k = std::upper_bound(first + 1, last, offset) - 1;
      at = static_cast<std::size_t>(k - new_starts_.begin());
      col = offset - *k;
    }
    if (at < dropped_ || at - dropped_ >= new_history_ + rows_) return std::nullopt;
    return TextPoint{Row(static_cast<std::uint32_t>(at - dropped_)),
                     Col(static_cast<std::uint16_t>(std::min<std::size_t>(col, cols_ - 1u)))};
  }

 private:
  friend class Screen;

  // Screen::reflow builds the map: begin, then per logical line (only when the width changed)
  // where its old rows and its new rows start in it, then finish.
  void begin(bool rewrapped, std::size_t old_history, std::size_t old_content) {
    rewrapped_ = rewrapped;
    old_history_ = old_history;
    old_content_ = old_content;
    content_end_ = old_content;
  }
  void add_line(std::span<const std::uint32_t> old_starts,
                std::span<const std::uint32_t> new_starts) {
    const auto line = static_cast<std::uint32_t>(line_first_.size());
    for (std::uint32_t offset : old_starts) old_rows_.push_back({line, offset});
    line_first_.push_back(static_cast<std::uint32_t>(new_starts_.size()));
    new_starts_.insert(new_starts_.end(), new_starts.begin(), new_starts.end());
  }
  void finish(std::size_t dropped, std::size_t new_history, std::size_t rows, std::size_t cols) {
    if (rewrapped_) {
      line_first_.push_back(static_cast<std::uint32_t>(new_starts_.size()));
      content_end_ = new_starts_.size();
    }
    dropped_ = dropped;
    new_history_ = new_history;
    rows_ = rows;
    cols_ = cols;
  }

  struct RowStart {
    std::uint32_t line;    // the logical line the old row belonged to
    std::uint32_t offset;  // the cell of that line the row started with
  };

  // The new rows run in one sequence, history then screen, before the oldest were dropped
  // (`dropped_` of them) to keep the history within its limit.
  bool rewrapped_ = false;
  std::size_t old_history_ = 0;
  std::size_t new_history_ = 0;
  std::size_t old_content_ = 0;  // old rows that held text; those below were blank
  std::size_t content_end_ = 0;  // where the new rows of that text end in the sequence
  std::size_t dropped_ = 0;
  std::size_t rows_ = 0;
  std::size_t cols_ = 1;
  // Only when the width changed: per old row its line and start; per line the index of its
  // first new row in new_starts_ (and one past the last line); per new row its start.
  std::vector<RowStart> old_rows_;
  std::vector<std::uint32_t> line_first_;
  std::vector<std::uint32_t> new_starts_;
};

}  // namespace vexa::vt
