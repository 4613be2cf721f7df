/*
 * Writes shaped chrome cells into an overlay row at running columns, and reads a row's text back
 * from a given column on.
 */
#include "render/chrome_cells.h"

#include <algorithm>

namespace vexa::render {

std::uint16_t push_chrome_cells(const UiPalette& palette, std::vector<OverlayCell>& row,
                                std::uint16_t column, std::span<const ChromeCell> cells,
                                std::uint32_t color, std::uint8_t default_style) {
  for (const ChromeCell& cell : cells) {
    // An accent cell changes only its ink and keeps the default style; strong and emphasis cells
    // do the reverse.
    const std::uint32_t ink = cell.style == kCellAccent ? palette.accent_text.color.packed : color;
    const std::uint8_t style = cell.style == kCellStrong     ? kTextBold
                               : cell.style == kCellEmphasis ? kTextItalic
                                                             : default_style;
    row.push_back({std::string(cell.text.as_bytes()), ink, column, cell.width, style});
    // A cell of width 0 still takes a column, so the next cell does not land on it.
    column = add_columns(column, std::max<std::uint16_t>(cell.width, 1));
  }
  return column;
}

std::string row_text_from(std::span<const OverlayCell> row, std::uint16_t column) {
  std::string out;
  for (const OverlayCell& cell : row) {
    if (cell.column >= column) out += cell.text;
  }
  return out;
}

}  // namespace vexa::render
