// resolved_cells: a read-only copy of a region of the viewport whose every colour is already an
// RGB value (defaults, palette entries, inverse, reverse video and bold brightening worked out
// as the panes draw them), for pictures of the screen drawn without the terminal's palette and
// compared cheaply with the previous copy. Reading it changes nothing: the render state still
// sees every change at its next update.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vt/cell.h"
#include "vt/coordinates.h"

namespace vexa::vt {

class Terminal;

// Viewport rows [top, top + rows) and columns [left, left + cols); what lies past the screen is
// left out.
struct CellRegion {
  Row top;
  RowCount rows;
  Col left;
  ColCount cols;
};

// One cell that shows text or a colour of its own; blank cells in the default background and
// the right halves of wide characters are not listed.
struct ResolvedCell {
  char32_t cp = 0;  // 0: nothing drawn (a blank or concealed cell with a background)
  Rgb fg;
  Rgb bg;
  std::uint16_t column = 0;  // from the region's left edge
  std::uint8_t width = 1;    // 2 for a wide character
  bool own_background = false;
  std::uint16_t flags = 0;  // attr bits; inverse is already applied to the colours
  Underline underline = Underline::none;
  friend bool operator==(const ResolvedCell&, const ResolvedCell&) = default;
};

struct ResolvedRow {
  std::uint16_t y = 0;  // from the region's top
  std::vector<ResolvedCell> cells;
  // The rest of each grapheme cluster that has more than one code point, by column.
  std::vector<std::pair<std::uint16_t, std::u32string>> tails;
  friend bool operator==(const ResolvedRow&, const ResolvedRow&) = default;
};

// The region's rows, top to bottom, one per row (empty rows included); `background` is the
// default background in force, the colour of every cell not listed.
struct ResolvedRegion {
  Rgb background;
  std::vector<ResolvedRow> rows;
  friend bool operator==(const ResolvedRegion&, const ResolvedRegion&) = default;
};

// Fills `out` (its buffers reused) with the region as the terminal shows it now.
void read_resolved_region(const Terminal& terminal, const CellRegion& region, ResolvedRegion& out);

}  // namespace vexa::vt
