// One-row bars drawn as overlay content (the find bar, the browser bar): their paddings around
// the row of cells, and the content's frame, grid and colours.
#pragma once

#include <cstdint>

#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct BarPadding {
  std::uint32_t x = 4;
  std::uint32_t y = 2;
};
[[nodiscard]] BarPadding bar_padding(const CellMetrics& metrics);

// The content's rectangle, clip, cell grid of `columns` cells in one row inside the padding,
// and the raised surface; the edge colour is the caller's.
void start_bar_content(OverlayContent& content, const PixelRect& bar, const CellMetrics& metrics,
                       float font_px, std::uint32_t columns, const UiPalette& palette);

}  // namespace vexa::render
