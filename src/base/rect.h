// Rect: an axis-aligned rectangle in device pixels, and growing one to a minimum size.
#pragma once

#include <cstdint>

namespace vexa::base {

struct Rect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle grown around its centre to at least min_width x min_height: each side keeps
// its size when already large enough, and the origin moves back by half the growth, not below 0.
[[nodiscard]] constexpr Rect grow_rect_centered(Rect r, std::uint32_t min_width,
                                                std::uint32_t min_height) noexcept {
  // Not std::max: <algorithm> would cost every file that includes this header.
  const std::uint32_t width = r.width < min_width ? min_width : r.width;
  const std::uint32_t height = r.height < min_height ? min_height : r.height;
  const std::uint32_t grow_x = (width - r.width) / 2;
  const std::uint32_t grow_y = (height - r.height) / 2;
  return {r.x > grow_x ? r.x - grow_x : 0, r.y > grow_y ? r.y - grow_y : 0, width, height};
}

}  // namespace vexa::base
