// GridLayout: where a text grid sits on screen. Panes, overlays and chrome text all carry one.
#pragma once

#include <cstdint>

#include "render/pixel_math.h"
#include "render/text_records.h"

namespace vexa::render {

struct GridLayout {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t cell_width = 0;
  uint32_t cell_height = 0;
  uint32_t pad_left = 0;
  uint32_t pad_top = 0;
  uint32_t pad_right = 0;
  uint32_t pad_bottom = 0;
  // The font's line height; a taller cell centres the line by half the difference.
  float baseline = 0.0f;
  uint16_t columns = 0;
  uint16_t rows = 0;

  friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

// The grid that fills a pane: the right padding is max(left, 10); columns and rows are what fits
// between the paddings (subtractions saturating at 0), at least 1 each; the baseline is the
// font's line height (the two vertical offsets of the metrics).
GridLayout grid_layout(const PixelRect& pane, const CellMetrics& cell, uint32_t pad_left,
                       uint32_t pad_top, uint32_t pad_bottom);
// The same padding on the left, top and bottom.
GridLayout grid_layout_uniform(const PixelRect& pane, const CellMetrics& cell, uint32_t padding);
// An unpadded grid of columns x rows cells of cell_width x cell_height at (x, y), as overlay text
// is laid out; at least one column and one row, the baseline as above.
GridLayout cell_grid(uint32_t x, uint32_t y, uint32_t columns, uint32_t rows, uint32_t cell_width,
                     uint32_t cell_height, const CellMetrics& metrics);

}  // namespace vexa::render
