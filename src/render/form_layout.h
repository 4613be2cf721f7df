// The rows of a form on a page: labels beside their values when the grid is wide enough, else
// above them; the label and value column widths, and the line each field starts on. A field
// that opens a section takes one extra line above it for the heading.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexa::render {

struct FormRowLabel {
  std::string_view label;
  bool heading = false;  // a section heading sits on the line above
};

struct FormRowLayout {
  std::vector<std::uint16_t> offsets;  // the first line of each field
  std::vector<bool> marked;
  std::uint16_t label_width = 0;
  std::uint16_t value_width = 0;
  std::uint16_t total_lines = 0;
  bool wide = false;
};

// Widths in grid columns; `more_labels` share the label column; `limit` caps a wide value
// column at 40. Every sum saturates rather than wraps.
[[nodiscard]] FormRowLayout form_row_layout(std::span<const FormRowLabel> fields,
                                            std::span<const std::string_view> more_labels,
                                            std::uint16_t columns, bool limit);

}  // namespace vexa::render
