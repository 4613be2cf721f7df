/*
 * Extracts the text between two points and sets the speed of scrolling while a selection is
 * dragged past an edge. Both functions work from their arguments alone.
 */
#include "app/terminal_view/text_selection.h"

#include <algorithm>
#include <cmath>

#include "render/overlay_text.h"

namespace vexa::app {

std::string text_between(std::span<const std::string> lines, TextPoint a, TextPoint b) {
  const TextPoint from = std::min(a, b);
  const TextPoint to = std::max(a, b);
  std::string out;
  // The end column is exclusive: "hello" and "world" from row 0, column 3 to row 1, column 2 give
  // "lo", a newline and "wo".
  for (std::uint64_t row = from.row; row <= to.row && row < lines.size(); ++row) {
    if (row != from.row) out += '\n';
    const std::uint32_t first = row == from.row ? from.column : 0u;
    const std::uint32_t end = row == to.row ? to.column : 0x1'0000u;
    for (const render::OverlayCell& cell : render::shape_cells(lines[row], 0)) {
      if (cell.column >= first && cell.column < end) out += cell.text;
    }
  }
  return out;
}

int selection_scroll_speed(float top, float height, float line_height, float y) {
  const float h = std::max(line_height, 1.0f);
  float e = 0.0f;
  if (y < top + h / 2) {
    e = y - (top + h / 2);
  } else if (y > top + height - h / 2) {
    e = y - (top + height - h / 2);
  } else {
    return 0;
  }
  if (std::isnan(e)) return 0;
  // With top 0, height 100 and lines of 10, y = -8 lies 13 beyond the edge zone, giving -2. The
  // cap of 3 applies before the integer cast.
  const float lines = std::min(std::floor(std::abs(e) / h) + 1.0f, 3.0f);
  return e < 0 ? -static_cast<int>(lines) : static_cast<int>(lines);
}

}  // namespace vexa::app
