/*
 * Works out how wide a title's label box should be and lays a title out as one row on a plate.
 * Both functions measure the shaped text in cells and reserve a blank column at each end.
 */
#include "render/drag_ghost.h"

#include <algorithm>

#include "render/overlay_text.h"
#include "render/pixel_math.h"

namespace vexa::render {

std::uint32_t label_width(const UiPalette& palette, std::string_view text, std::uint32_t minimum,
                          std::uint32_t maximum, std::uint32_t cell_width) {
  // Only the width is wanted here, so the colour does not matter.
  const std::uint32_t cells = cells_width(shape_cells(text, 0));
  // A 50-cell title on the desktop is counted as 36 + 2 = 38 columns, or 380 pixels with 10-pixel
  // cells.
  const std::uint32_t c = cells == 0 ? 2 : std::min(cells, palette.desktop ? 36u : 30u) + 2;
  // The maximum is applied last, so it wins over a larger minimum.
  return std::min(std::max(maximum, 1u), std::max(minimum, sat_mul(c, cell_width)));
}

OverlayContent centered_label_overlay(const UiPalette& palette, std::string_view text,
                                      const PixelRect& rect, float font_px,
                                      const CellMetrics& metrics) {
  const std::uint32_t cw = std::max<std::uint32_t>(1, metrics.width);
  const std::uint32_t ch = std::max<std::uint32_t>(1, metrics.height);
  const std::uint32_t columns = std::max<std::uint32_t>(rect.width / cw, 1);
  const std::uint32_t usable = sat_sub(columns, 2);
  CellRow label = fit_cells(shape_cells(text, palette.text.color.packed), usable, true);
  // Measured before the label is moved into the row.
  const std::uint32_t width = cells_width(label);
  CellRow row;
  // Of 20 columns 18 are usable, so an 11-cell title starts in column (18 - 11) / 2 + 1 = 4.
  place_cells(row, std::move(label), sat_sub(usable, width) / 2 + 1);

  OverlayContent content;
  content.text_rows.push_back(std::move(row));
  content.rect = rect;
  // The row sits in the middle of the plate.
  const std::uint32_t top = sat_sub(rect.height, ch) / 2;
  content.grid = {rect.x,
                  rect.y,
                  rect.width,
                  rect.height,
                  cw,
                  ch,
                  0,
                  top,
                  0,
                  0,
                  static_cast<float>(metrics.baseline + metrics.descent),
                  static_cast<std::uint16_t>(std::clamp<std::uint32_t>(columns, 1, 65'535)),
                  1};
  content.metrics = metrics;
  content.font_px = font_px;
  content.surface_color = palette.surface_raised.color.rgba;
  content.edge_color = palette.accent.rgba;
  return content;
}

}  // namespace vexa::render
