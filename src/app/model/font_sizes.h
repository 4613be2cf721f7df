// FontSizes: the pixel sizes and cell metrics of terminal and interface text that the
// appearance settings give on a renderer, at start-up and after every appearance change.
#pragma once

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

}  // namespace vexa::app
