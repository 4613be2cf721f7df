// Tab-drag geometry over a laid-out strip.
#include "render/tab_drag_geometry.h"

#include <algorithm>
#include <limits>

namespace vexa::render {

std::optional<std::uint64_t> drag_tab_insert_index(const TabBarLayout& layout, float x, float y,
                                                   std::uint32_t grow) {
  const PixelRect& h = layout.rect;
  const auto f = [](std::uint32_t v) { return static_cast<float>(v); };
  // Written as a negated test so that a NaN coordinate, for which every comparison is false, also
  // gives no index.
  if (!(x >= f(h.x) && y >= f(h.y) && x < f(sat_add(h.x, h.width)) &&
        y < f(sat_add(h.y, sat_add(h.height, grow))))) {
    return std::nullopt;
  }
  if (layout.tabs.empty()) return 0;
  for (const TabBarTab& tab : layout.tabs) {
    // Returns the tab's slot, not its place among the shown tabs, so a scrolled strip gives the
    // right index.
    if (f(tab.rect.x) + 0.5f * f(tab.rect.width) > x) return tab.slot;
  }
  const std::uint64_t last = layout.tabs.back().slot;
  // The largest slot is returned as it is, since adding one would wrap to 0.
  return last == std::numeric_limits<std::uint64_t>::max() ? last : last + 1;
}

std::optional<std::uint64_t> drag_tab_insert_index_tall(const TabBarLayout& layout, float x,
                                                        float y, double scale) {
  return drag_tab_insert_index(layout, x, y, round_to_u32(std::max(scale, 1.0) * 28.0));
}

PixelRect drag_tab_marker_rect(const TabBarLayout& layout, std::uint64_t index, double scale) {
  const PixelRect& h = layout.rect;
  const std::uint32_t c = round_to_u32(std::max(scale, 1.0) * 4.0);
  const std::uint32_t d = sat_mul(c, 2);
  // The bar's left edge remains the position for an index below the first shown slot.
  std::uint32_t g = h.x;
  const auto at = std::find_if(layout.tabs.begin(), layout.tabs.end(),
                               [&](const TabBarTab& t) { return t.slot == index; });
  if (at != layout.tabs.end()) {
    g = at->rect.x;
  } else if (layout.tabs.empty()) {
    if (layout.new_tab) g = sat_add(layout.new_tab->x, layout.new_tab->width);
  } else if (index >= layout.tabs.front().slot) {
    g = sat_add(layout.tabs.back().rect.x, layout.tabs.back().rect.width);
  }
  std::uint32_t m = c >= 4 ? c : 3;
  // The marker is no wider than the bar is high or wide, but at least one pixel.
  m = std::min(m, std::max<std::uint32_t>(h.height, 1));
  m = std::min(m, std::max<std::uint32_t>(h.width, 1));
  // Centres the marker on the boundary, then keeps it inside the bar: 4 pixels at 200 start at
  // 198, while a boundary at the right edge 500 gives 496. The left edge is applied last and wins.
  std::uint32_t x = sat_sub(g, m / 2);
  x = std::min(x, sat_add(h.x, sat_sub(h.width, m)));
  x = std::max(x, h.x);
  const std::uint32_t y = sat_add(h.y, c);
  // The same gap is left above and below, so a 32-pixel bar with gaps of 4 gives 24.
  const std::uint32_t height = h.height > d ? h.height - d : 1;
  return {x, y, m, height};
}

}  // namespace vexa::render
