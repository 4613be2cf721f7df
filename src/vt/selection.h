// selection: text selections over the scrollback and the screen. Points are (row, column)
// with rows counted from the top of the scrollback; a selection holds both of its end
// cells. Here: the selected text, words and lines at a point, and a selection's spans per
// row.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vt/detail/screen.h"

namespace vexa::vt {

struct TextPoint {
  std::uint32_t row = 0;
  std::uint16_t col = 0;
  friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

struct SelectionRange {
  TextPoint start;  // the earlier end
  TextPoint end;    // the later end, its cell included
  friend bool operator==(const SelectionRange&, const SelectionRange&) = default;
};

// The range with its ends in reading order.
SelectionRange ordered(TextPoint a, TextPoint b);

// The selected text: rows joined by line feeds except where a row wraps into the next,
// trailing blanks of each line dropped, a wide character once, grapheme clusters whole.
std::string selection_text(const Screen& screen, const SelectionRange& range);

// The characters that end a word when selecting by words.
bool is_word_boundary(char32_t cp);

// The word at a point, following soft wraps; a run of blanks at a blank. None outside the
// text.
std::optional<SelectionRange> word_at(const Screen& screen, TextPoint p);

// The whole line at a point: every row of a wrapped line.
std::optional<SelectionRange> line_at(const Screen& screen, TextPoint p);

struct RowSpan {
  std::uint32_t row;
  std::uint16_t first;  // first column
  std::uint16_t end;    // one past the last column
};

std::vector<RowSpan> selection_row_spans(const SelectionRange& range, std::uint16_t cols);

}  // namespace vexa::vt
