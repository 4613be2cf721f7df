// The picture of a tab drag: the compass tiles with a marker showing where each puts the tab,
// and the landing (a tinted rectangle with an outline) or, between two tabs, the insertion
// marker. Six vertices per rectangle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/backend_types.h"
#include "render/pixel_math.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct DropTile {
  PixelRect rect;
  std::uint8_t side = 0;  // 1 left, 2 right, 3 top, 4 bottom; anything else the tab row
  bool active = false;    // under the pointer
  friend bool operator==(const DropTile&, const DropTile&) = default;
};

struct DropIndicator {
  std::vector<DropTile> tiles;
  std::optional<PixelRect> landing;
  std::optional<PixelRect> marker;  // drawn only without a landing
  // What sits on the landing's outline (the compass tiles): the outline and the marker leave a
  // 2-pixel gap around each where they cross it.
  std::vector<PixelRect> obstacles;
  friend bool operator==(const DropIndicator&, const DropIndicator&) = default;
};

// The pieces of an edge (vertical when narrower than tall) that no obstacle, grown by 2 pixels,
// covers; only obstacles crossing the edge's band count.
[[nodiscard]] std::vector<PixelRect> uncovered_segments(const PixelRect& edge,
                                                        const std::vector<PixelRect>& obstacles);

// The tiles; empty without an indicator.
[[nodiscard]] std::vector<ColorVertex> draw_drag_indicator(const UiPalette& palette,
                                                           const std::optional<DropIndicator>& drop);
// The landing, else the marker.
[[nodiscard]] std::vector<ColorVertex> drag_indicator_layout(const UiPalette& palette,
                                                             const DropIndicator& drop);

}  // namespace vexa::render
