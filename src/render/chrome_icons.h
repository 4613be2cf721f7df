// The chrome's small line icons: plus, cross, chevrons and the window buttons, stroked as
// segments about a rectangle's centre so that they stay sharp at any scale.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/backend_types.h"

namespace vexa::render {

enum class ChromeIconKind : std::uint8_t {
  Plus = 0,
  Cross = 1,
  SmallChevron = 2,
  LargeChevron = 3,
  Minimize = 4,
  Maximize = 5,
  Restore = 6,
  Close = 7,
};

struct ChromeIcon {
  PixelRect rect;
  Rgba color;
  ChromeIconKind kind = ChromeIconKind::Plus;
  friend bool operator==(const ChromeIcon&, const ChromeIcon&) = default;
};

// The icons' strokes in order; `cell_width` sizes the tab and bar icons, each window button's
// icon follows its rectangle's height. Empty rectangles draw nothing.
[[nodiscard]] std::vector<ColorVertex> chrome_icon_vertices(std::span<const ChromeIcon> icons,
                                                            bool touch, std::uint32_t cell_width);

}  // namespace vexa::render
