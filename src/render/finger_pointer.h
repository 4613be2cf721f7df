// The pointer drawn at a finger that acts as the mouse: there is no system cursor under a
// finger, so the pane draws a white icon with a black outline, as shape quads appended to its
// selection-handle shapes.
#pragma once

#include <cstdint>
#include <vector>

#include "render/backend_types.h"
#include "render/grid_layout.h"

namespace vexa::render {

enum class FingerPointerKind : std::uint8_t {
  Arrow = 0,
  Hand = 1,
  Text = 2,
  VerticalText = 3,
  Crosshair = 4,
  Move = 5,
  ResizeHorizontal = 6,
  ResizeVertical = 7,
  ResizeDiagonalDown = 8,
  ResizeDiagonalUp = 9,
  NotAllowed = 10,
  Hourglass = 11,
};

// The icon's size in pixels: 0.9 cell heights, within 20 to 60.
[[nodiscard]] float finger_pointer_size(const GridLayout& grid);

// Appends the icon with its hot spot at (x, y); nothing for a point that is not finite.
void draw_finger_pointer(std::vector<ShapeVertex>& out, const GridLayout& grid, float x, float y,
                         FingerPointerKind kind);

}  // namespace vexa::render
