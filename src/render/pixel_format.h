// pixel_format: the one layout of a frame's pixels, as the software backend draws them and every
// presenter reads them. It is the X server's 24-bit true-colour order and cairo's and GDK's
// B, G, R, A: 0x00RRGGBB words, bytes B, G, R, X in memory, so that a frame goes to the screen
// without being converted. The top byte is 0xFF wherever a frame was drawn; readers ignore it.
// Pictures come in as RGBA bytes and are swapped once, when they are handed to the backend.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace vexa::render {

static_assert(std::endian::native == std::endian::little,
              "frame bytes are laid out for little-endian words");

// Where each channel lies within a pixel's four bytes in memory.
inline constexpr int kBlueByte = 0;
inline constexpr int kGreenByte = 1;
inline constexpr int kRedByte = 2;
inline constexpr int kAlphaByte = 3;

constexpr uint32_t frame_pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF) {
  return uint32_t{b} << (8 * kBlueByte) | uint32_t{g} << (8 * kGreenByte) |
         uint32_t{r} << (8 * kRedByte) | uint32_t{a} << (8 * kAlphaByte);
}

// RGBA bytes (R, G, B, A per pixel) into the frame's byte order, in place; also the way back.
// A trailing part of a pixel is left as it is.
inline void swap_red_blue(std::span<uint8_t> bytes) {
  static_assert(kRedByte == 2 && kBlueByte == 0 && kGreenByte == 1 && kAlphaByte == 3);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 2]);
}

}  // namespace vexa::render
