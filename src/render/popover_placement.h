// Placing a popover beside an anchor point or rectangle within bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "render/overlay_slots.h"
#include "render/pixel_math.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct PopoverPoint {
  float x = 0.0f;
  float y = 0.0f;
};

using PopoverAnchor = std::variant<PopoverPoint, PixelRect>;

// Filled by each caller: the cell size, the margins kept from the bounds, and the gap kept from
// a rectangle anchor.
struct PopoverMetrics {
  uint32_t cell_width = 0;
  uint32_t cell_height = 0;
  uint32_t margin_x = 0;
  uint32_t margin_y = 0;
  uint32_t anchor_margin = 0;
};

// Below or right of a point when that fits, else above or left, else the far end of the range;
// below a rectangle (left-aligned with it) when that fits, else above it.
PixelRect place_popover(const PopoverMetrics& metrics, const PopoverAnchor& anchor,
                        const PixelRect& bounds, uint32_t width, uint32_t height);

// A placed popover with its frame: beside a rectangle, a one-pixel accent border with an
// arrow in its near side pointing at the rectangle (moved aside when the pointer would hide
// it); beside a point, no frame, and the accent for the caller's own edges.
struct PopoverFrame {
  PixelRect rect;
  std::vector<OverlayShape> shapes;  // sides, far edge, the near edge's two parts, the arrow
  std::optional<Rgba> edge;          // a point anchor's edge colour
  friend bool operator==(const PopoverFrame&, const PopoverFrame&) = default;
};

PopoverFrame popover_frame(const UiPalette& palette, const PopoverMetrics& metrics,
                           const PopoverAnchor& anchor, PopoverPoint pointer,
                           const PixelRect& bounds, uint32_t width, uint32_t height);

}  // namespace vexa::render
