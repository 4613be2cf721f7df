/*
 * Places button chips on lines counted in text cells, then draws each one in pixels. Layout and
 * drawing both take a chip's size from chip_width, so a plate covers just the columns reserved for
 * it. Drawing appends to two outputs: the plate, its edges and the key underline go to the shapes,
 * the label's cells to the text row.
 */
#include "render/chip_row.h"

#include <algorithm>

#include "render/overlay_math.h"

namespace vexa::render {

// Only the width is used here, so the colour passed is 0. The two extra columns are the blanks
// beside the label, which draw_chip places at column + 1.
std::uint32_t chip_width(const Chip& chip) {
  return cells_width(shape_cells(chip.label, 0)) + 2;
}

PixelRect around(const PixelRect& r, std::uint32_t by) {
  // Each size is the grown far edge minus the clamped near edge, so a cut at 0 moves no far edge:
  // x 2, width 10, by 4 gives x 0, width 16.
  const std::uint32_t x = sat_sub(r.x, by);
  const std::uint32_t y = sat_sub(r.y, by);
  return {x, y, sat_add(r.x + r.width, by) - x, sat_add(r.y + r.height, by) - y};
}

std::vector<ChipPlace> layout_chips(const std::vector<Chip>& chips, std::uint32_t columns) {
  std::vector<ChipPlace> places;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    const std::uint32_t w = chip_width(chips[i]);
    // A chip wider than the whole line stays at column 0 instead of leaving an empty line before
    // it. With 10 columns, widths 6 and 4 need 6 + 1 + 4 = 11, so the second one wraps.
    if (column > 0 && column + w > columns) {
      ++line;
      column = 0;
    }
    places.push_back({i, line, column, w});
    column += w + 1;
  }
  return places;
}

PixelRect draw_chip(const Chip& chip, std::uint32_t column, std::uint32_t row, const ChipGrid& grid,
                    const UiPalette& palette, CellRow& text_row, std::vector<OverlayShape>& shapes) {
  const std::uint32_t cw = grid.cell_width;
  const std::uint32_t ch = grid.cell_height;
  const std::uint32_t y = grid.top + row * ch;
  // At cell height 18 the plate starts 3 pixels above the text row and is 24 high, so 3 pixels
  // show below it too.
  const PixelRect plate{grid.left + column * cw, sat_sub(y, ch / 6),
                        chip_width(chip) * cw, ch + ch / 3};
  const bool primary = chip.primary && !chip.disabled;
  Rgba fill = primary ? palette.accent.rgba : palette.surface_raised.color.rgba;
  if (chip.hovered && !chip.disabled) fill = primary ? palette.accent_hover.rgba : palette.surface_strong.color.rgba;
  shapes.push_back({plate, fill, true});
  const std::uint32_t t = overlay_stroke(cw);
  for (const PixelRect& side :
       {PixelRect{plate.x, plate.y, plate.width, t},
        PixelRect{plate.x, sat_sub(plate.y + plate.height, t), plate.width, t},
        PixelRect{plate.x, plate.y, t, plate.height},
        PixelRect{sat_sub(plate.x + plate.width, t), plate.y, t, plate.height}}) {
    shapes.push_back({side, palette.surface_strong.color.rgba, false});
  }
  const UiColor& color = chip.disabled ? palette.text_faint.color
                         : primary     ? palette.on_accent.color
                                       : palette.text.color;
  CellRow label = shape_cells(chip.label, color.packed, primary ? kCellBold : kCellRegular);
  // A position past the label's cells draws no underline.
  if (chip.key_position && *chip.key_position < label.size()) {
    const OverlayCell& key = label[*chip.key_position];
    const std::uint32_t thick = std::max<std::uint32_t>(1, ch / 18);
    shapes.push_back({{grid.left + (column + 1 + key.column) * cw, y + sat_sub(ch, thick + ch / 12),
                       key.width * cw, thick},
                      color.rgba, false});
  }
  // `key` refers into `label`, so the move has to come after the underline.
  place_cells(text_row, std::move(label), column + 1);
  return plate;
}

}  // namespace vexa::render
