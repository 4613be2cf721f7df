// Image decoding on gdk-pixbuf: the terminal engine's PNG decoder.
#pragma once

#include "vt/kitty_graphics_image.h"

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <optional>
#include <span>

namespace vexa::host {

// The largest image the terminal's PNG decoder takes: 2048 x 2048 pixels.
inline constexpr uint64_t kPngPixelCap = 4'194'304;

// RGBA pixels of a PNG; none for anything else, for an empty image, for one of more than cap
// pixels (refused before its pixels are allocated) and for any decoding error. Any thread.
std::optional<vt::RgbaPixels> decode_png_capped(std::span<const uint8_t> png, uint64_t cap);

// The largest picture a preview decodes: 50 megapixels, checked from the header before any
// pixel is decoded, so a small file that claims a huge picture costs nothing.
inline constexpr uint64_t kPicturePixelCap = 50'000'000;

// A picture larger than the box is scaled down into it, its aspect kept.
struct FitBox {
  uint32_t max_width = 0;
  uint32_t max_height = 0;
};
// The size a picture gets in the box: each side rounded, at least 1; one that fits keeps its size.
[[nodiscard]] std::pair<uint32_t, uint32_t> fit_size(uint32_t width, uint32_t height, FitBox box);

// The width and height the header of a PNG, JPEG, GIF, BMP or WebP picture claims; none for
// anything else.
[[nodiscard]] std::optional<std::pair<uint64_t, uint64_t>> claimed_size(std::span<const uint8_t> bytes);

// RGBA pixels of a PNG, JPEG, GIF (its first frame), BMP or WebP picture, told apart by their
// leading bytes, scaled into the box while decoding; the error is the decoder's text. Any thread.
[[nodiscard]] std::expected<vt::RgbaPixels, std::string> decode_image(std::span<const uint8_t> bytes,
                                                                      std::optional<FitBox> fit);

// The decoder the terminal engine is given, with the cap above.
std::optional<vt::RgbaPixels> decode_terminal_png(std::span<const uint8_t> png);

}  // namespace vexa::host
