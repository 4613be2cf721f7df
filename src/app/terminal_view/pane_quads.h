// The small pieces a pane's render view is drawn with: a rectangle as two triangles, a packed
// RGBA colour, and the pane's grid with its origin at the pane's corner (the scene moves every
// pane batch to its pane).
#pragma once

#include <cstdint>
#include <vector>

#include "render/backend_types.h"
#include "render/grid_layout.h"

namespace vexa::app {

void push_rect(std::vector<render::ColorVertex>& out, float x, float y, float w, float h,
               render::Rgba color);

// 0xRRGGBBAA, its alpha scaled by alpha.
render::Rgba rgba_of(std::uint32_t packed, float alpha = 1.0f);

inline render::GridLayout pane_local(render::GridLayout grid) {
  grid.x = 0;
  grid.y = 0;
  return grid;
}

}  // namespace vexa::app
