// kitty_graphics_decode: turning transmitted data (RGB, RGBA or PNG, maybe zlib-compressed)
// into RGBA pixels, with every size checked against the limits before memory is taken.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vt/kitty_graphics_image.h"

namespace vexa::vt {

// A failure as the protocol replies it: "ECODE:message".
using KittyError = std::string;

// The width and height a PNG's header declares; none when the data is no PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_dimensions(std::string_view data);

// Inflates zlib data; fails once the output would pass max_out bytes.
std::expected<std::string, KittyError> inflate_bounded(std::string_view data,
                                                       std::uint64_t max_out);

struct ImageFormat {
  std::uint32_t format = 32;  // 24 RGB, 32 RGBA, 100 PNG
  bool compressed = false;    // o=z
  std::uint32_t width = 0;    // s, for RGB and RGBA
  std::uint32_t height = 0;   // v
  std::uint32_t png_size = 0;  // S: the inflated size of a compressed PNG, 0 if not given
};

// The bytes a format needs before decoding: checks the declared size against the limits,
// so that a hostile size fails here and allocates nothing. max_bytes is what the quota
// can give the image.
std::expected<std::uint64_t, KittyError> check_declared_size(const ImageFormat& f,
                                                             const KittyGraphicsLimits& limits,
                                                             std::uint64_t max_bytes);

std::expected<RgbaPixels, KittyError> decode_image(const ImageFormat& f, std::string_view data,
                                                   const KittyGraphicsLimits& limits,
                                                   std::uint64_t max_bytes);

}  // namespace vexa::vt
