// canvas: the pixel layer of the software backend. Stateless operations that draw into a slice
// of the frame within a clip: coloured primitives and rectangles, the two text blits, textured
// quads and analytic shapes. Triangles and rectangles are not anti-aliased (a pixel belongs to a
// shape when its centre lies inside); smooth edges come only from coverage masks and shapes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "render/backend_types.h"
#include "render/pixel_format.h"
#include "render/scene.h"
#include "render_software/rgba_bitmap.h"

namespace vexa::render_software {

using render::ColorVertex;
using render::ImageVertex;
using render::ShapeVertex;
using render::Transform;

// Half-open rectangle in frame coordinates.
struct ClipBox {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;

  bool empty() const { return x0 >= x1 || y0 >= y1; }
  friend bool operator==(const ClipBox&, const ClipBox&) = default;
};

// The target of every operation: the frame's rows from first_row on, pixels as pixel_format.h
// lays them out. Nothing outside the target rectangle is written; the builder guarantees that
// every target row lies inside pixels.
struct Canvas {
  std::span<std::uint32_t> pixels;
  ClipBox target;
  std::uint32_t stride = 0;  // pixels per row
  std::int32_t first_row = 0;

  std::uint32_t* at(std::int32_t x, std::int32_t y) const {
    return pixels.data() + static_cast<std::ptrdiff_t>(y - first_row) * stride + x;
  }
  ClipBox clip(const ClipBox& c) const {
    return {std::max(c.x0, target.x0), std::max(c.y0, target.y0), std::min(c.x1, target.x1),
            std::min(c.y1, target.y1)};
  }
};

// The drawable form of a coloured vertex list.
struct Primitive {
  enum class Kind : std::uint32_t { rect = 0, triangle = 1 };
  Kind kind = Kind::rect;
  // rect: x0, y0, x1, y1 (x0 <= x1, y0 <= y1); triangle: the three corners in vertex order.
  std::array<float, 6> coords{};
  render::Rgba color;

  friend bool operator==(const Primitive&, const Primitive&) = default;
};

struct RectF {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

// A coverage mask: width * height pixels, one byte each, or three when subpixel: one for each
// colour byte of the pixel, in the frame's byte order (the text system puts them so).
struct GlyphMask {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint64_t byte_length = 0;
  bool subpixel = false;
};

// Straight alpha, the colour bytes in the frame's order (swapped at upload), exactly
// width * height * 4 bytes.
struct TextureView {
  std::span<const std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Numeric rules shared by every operation.

// c * 255 rounded half up and clamped; NaN gives 0. For alpha, c is already times opacity.
// (Comparisons in place of fmin and fmax, which are library calls here: NaN fails c > 0.)
inline std::uint8_t colour_byte(float c) {
  if (c > 1.0f) return 255;
  const float v = (c > 0.0f ? c : 0.0f) * 255.0f + 0.5f;
  return static_cast<std::uint8_t>(v < 255.0f ? v : 255.0f);
}

inline std::uint8_t opacity_byte(float opacity) {
  const float o = opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f;
  const float v = o * 255.0f + 0.5f;
  return static_cast<std::uint8_t>(v < 255.0f ? v : 255.0f);
}

// The frame pixel of a colour, with a zero alpha byte.
inline std::uint32_t colour_word(const render::Rgba& c) {
  return render::frame_pixel(colour_byte(c.r), colour_byte(c.g), colour_byte(c.b), 0);
}

// An integral float (a ceil or floor result) to i32, saturating; NaN gives 0.
inline std::int32_t integral_to_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The pixels whose centres lie in [a, b): ceil(a - 0.5) <= i < ceil(b - 0.5).
struct PixelRange {
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  bool empty() const { return lo >= hi; }
};
inline PixelRange pixel_range(float a, float b, std::int32_t limit_lo, std::int32_t limit_hi) {
  return {std::max(integral_to_i32(std::ceil(a - 0.5f)), limit_lo),
          std::min(integral_to_i32(std::ceil(b - 0.5f)), limit_hi)};
}

// Operations. None reports an error; what lies outside the clip is not drawn.

// Empties out, then converts the triangles of the list, finding axis-aligned one-colour quads.
void extract_primitives(std::span<const ColorVertex> vertices, std::vector<Primitive>& out);
// The frame hash of a primitive: its tag (1 rect, 2 triangle), then its coordinate and colour
// words as raw bit patterns.
std::uint64_t primitive_hash(const Primitive& primitive);
void fill_primitives(const Canvas& canvas, ClipBox clip, std::span<const Primitive> primitives,
                     const Transform& transform);
// rect is in frame coordinates; colour is a colour_word.
void fill_rect(const Canvas& canvas, ClipBox clip, RectF rect, std::uint32_t colour,
               std::uint8_t alpha);
// Composites a premultiplied bitmap, in the frame's byte order, with its top-left pixel at (x, y).
void blit_rgba(const Canvas& canvas, ClipBox clip, std::int32_t x, std::int32_t y,
               const RgbaBitmap& bitmap, float opacity);
// Blends colour through a mask whose top-left pixel is at (x, y); a mask whose bytes do not
// match its description draws nothing.
void blend_glyph_mask(const Canvas& canvas, ClipBox clip, std::int32_t x, std::int32_t y,
                      const GlyphMask& mask, std::uint32_t colour,
                      std::span<const std::uint8_t> bytes);
// Every six vertices are one axis-aligned textured rectangle, sampled nearest at one texel per
// pixel and bilinear otherwise.
void draw_image_quads(const Canvas& canvas, ClipBox clip, std::span<const ImageVertex> vertices,
                      const TextureView& texture, const Transform& transform);
// Every six vertices are one shape, read from its first vertex: dotted, dashed or wavy lines,
// rounded rectangles, and solid rectangles for any other kind.
void draw_shape_quads(const Canvas& canvas, ClipBox clip, std::span<const ShapeVertex> vertices,
                      const Transform& transform);

}  // namespace vexa::render_software
