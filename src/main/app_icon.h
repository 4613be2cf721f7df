// The window icon: drawn at start-up, a white prompt sign (a chevron and an underscore bar) on an
// opaque black square.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::main {

// The window's size, and the size the desktop's application list is given.
inline constexpr uint32_t kIconSize = 32;
inline constexpr uint32_t kDesktopIconSize = 256;

// size x size pixels, rows from the top, bytes R, G, B, A per pixel.
using IconPixels = std::vector<uint8_t>;

IconPixels draw_app_icon(uint32_t size = kIconSize);

}  // namespace vexa::main
