// rgba_bitmap: a premultiplied RGBA8 image (bytes R, G, B, A per pixel, rows top to bottom),
// as the rasteriser hands whole-run text images over; the text system caches them in the
// frame's byte order, which is how the canvas blits them.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::render_software {

struct RgbaBitmap {
  std::vector<std::uint8_t> bytes;  // width * 4 bytes per row, no padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const RgbaBitmap&, const RgbaBitmap&) = default;
};

}  // namespace vexa::render_software
