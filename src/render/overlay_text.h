// Overlay text: user-interface text as rows of cells, one grapheme cluster a cell, each max(1,
// its display width) columns wide; shaping, fitting with dots, and word wrapping. The status
// card, pages, dialogs and menus lay their texts out with these.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "render/overlay_slots.h"

namespace vexa::render {

using CellRow = std::vector<OverlayCell>;

// Cell styles of overlay text: regular, bold, italic.
inline constexpr std::uint8_t kCellRegular = 0;
inline constexpr std::uint8_t kCellBold = 1;
inline constexpr std::uint8_t kCellItalic = 2;

// One cell per cluster, columns counted from 0; control characters become spaces.
[[nodiscard]] CellRow shape_cells(std::string_view text, std::uint32_t color,
                                  std::uint8_t style = kCellRegular);
// The sum of the cells' widths, saturating at 65,535.
[[nodiscard]] std::uint32_t cells_width(const CellRow& cells);
// The next free column of a row: the right edge of its last cell.
[[nodiscard]] std::uint32_t right_edge(const CellRow& row);
// Appends the cells to the row from `column` on; the next free column.
std::uint32_t place_cells(CellRow& row, CellRow cells, std::uint32_t column);
// Fits the cells to `width` columns: unchanged when they fit, else cut with "..." at the end
// (keep_end: at the front) in the colour of the first cell.
[[nodiscard]] CellRow fit_cells(CellRow cells, std::uint32_t width, bool keep_end = false);

// Words: runs of cells that are not blank.
[[nodiscard]] std::vector<CellRow> split_words(const CellRow& cells);
// Lines of at most `width` columns, breaking anywhere; a line takes one cell at least.
[[nodiscard]] std::vector<CellRow> wrap_hard(const CellRow& cells, std::uint32_t width);
// Greedy word wrap of one paragraph onto `lines`; words wider than a line are broken.
void wrap_paragraph(const CellRow& paragraph, std::uint32_t width, std::vector<CellRow>& lines);

// A text flowed to `width` columns: one paragraph per line of the text (a trailing carriage
// return dropped; an empty line stays an empty row). The inline marks of UI texts are read:
// U+E000..U+E001 and U+E002 U+E010+k ... U+E003 draw their span in `emphasis`; any other mark
// character is dropped and nothing else is.
[[nodiscard]] std::vector<CellRow> flow_text(std::string_view text, std::uint32_t width,
                                             std::uint32_t color, std::uint32_t emphasis);

}  // namespace vexa::render
