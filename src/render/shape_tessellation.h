// Widget shapes into triangles for a vertex batch: rectangles, pills, triangles pointing down or
// up, with a ring in the accent colour where asked, and the dock separators. Edges are smoothed
// by geometry: a fringe of about a pixel carries the shape's colour at alpha 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/backend_types.h"
#include "render/ui_palette.h"

namespace vexa::render {

enum class ShapeForm : std::uint8_t {
  TriangleDown = 0,
  TriangleUp = 1,
  Rectangle = 2,
  Pill = 3,
  TriangleDownAlt = 4,
};

struct ColorShape {
  PixelRect rect;
  Rgba color;
  ShapeForm form = ShapeForm::Rectangle;
  std::uint8_t sub_kind = 0;  // triangles: non-zero narrows them
  bool border = false;        // a ring of the stroke width in the accent colour
  std::uint8_t layer = 0;
  friend bool operator==(const ColorShape&, const ColorShape&) = default;
};

// Every shape in order, each followed by its ring; `stroke` is the ring's width.
[[nodiscard]] std::vector<ColorVertex> tessellate_shapes(const UiPalette& palette,
                                                         std::span<const ColorShape> shapes,
                                                         std::uint32_t stroke);

struct SeparatorRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  float width = 0.0f;
  float height = 0.0f;
};

// Six vertices per separator in the border colour, then the highlighted one in the accent.
[[nodiscard]] std::vector<ColorVertex> separator_vertices(const UiPalette& palette,
                                                          std::span<const SeparatorRect> separators,
                                                          std::optional<SeparatorRect> highlight);

// A thick line with a one-pixel fringe; nothing for a zero length.
void stroke_segment(std::vector<ColorVertex>& out, float x0, float y0, float x1, float y1,
                    float width, Rgba color);

}  // namespace vexa::render
