// FontSizes: the pixel sizes and cell metrics of terminal and interface text that the
// appearance settings give on a renderer, at start-up and after every appearance change.
#pragma once

#include <utility>

#include "render/renderer.h"
#include "render/ui_palette.h"

namespace vexa::app {

struct FontSizes {
  float terminal_px = 0.0f;
  float interface_px = 0.0f;
  render::CellMetrics terminal_cell;
  render::CellMetrics interface_cell;
};

// The palette's size and scales through the renderer's size rule, and the cells of its font.
FontSizes font_sizes(render::Renderer& renderer, const render::UiPalette& palette);

// The interface text size and cell the overlays and pages draw in; `plain` rows are not raised.
[[nodiscard]] std::pair<float, render::CellMetrics> interface_text(const FontSizes& fonts,
                                                                   bool plain);

}  // namespace vexa::app
