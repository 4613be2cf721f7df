// Where a tab dragged over a strip would be inserted, and the marker drawn there.
#pragma once

#include <cstdint>
#include <optional>

#include "render/tab_bar_layout.h"

namespace vexa::render {

// The slot of the first shown tab whose centre lies strictly right of x, else one past the
// last; 0 for a strip without tabs; none outside the bar. `grow` adds pixels below the bar.
[[nodiscard]] std::optional<std::uint64_t> drag_tab_insert_index(const TabBarLayout& layout,
                                                                 float x, float y,
                                                                 std::uint32_t grow = 0);
// The bar grown downwards by round(28 x scale): a tab dragged just below its own strip still
// reorders.
[[nodiscard]] std::optional<std::uint64_t> drag_tab_insert_index_tall(const TabBarLayout& layout,
                                                                      float x, float y,
                                                                      double scale);

// The insertion marker before the slot `index`, kept inside the bar.
[[nodiscard]] PixelRect drag_tab_marker_rect(const TabBarLayout& layout, std::uint64_t index,
                                             double scale);

}  // namespace vexa::render
