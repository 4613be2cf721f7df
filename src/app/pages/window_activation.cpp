/*
 * Follows a dock path one byte per split, narrowing the area at each step until the leaf's
 * rectangle remains, and chooses a point inside a session's grid by clamping in floating-point
 * pixels. Both functions keep no state and only read the tree and the session.
 */
#include "app/pages/window_activation.h"

#include <algorithm>

namespace vexa::app {

std::optional<PixelRect> layout_split_fractions(const DockNode& node,
                                                std::span<const std::uint8_t> path,
                                                const PixelRect& area) {
  if (path.empty()) {
    if (node.is_leaf()) return area;
    return std::nullopt;
  }
  const DockSplit* split = node.split();
  if (split == nullptr) return std::nullopt;
  const auto [first, second] = split_rects(area, read_ratio(split->ratio), split->axis);
  // Byte 0 takes the first child and every other value the second.
  return path.front() == 0 ? layout_split_fractions(*split->first, path.subspan(1), first)
                           : layout_split_fractions(*split->second, path.subspan(1), second);
}

GridPoint rect_clamp_point(const Session& session) {
  const render::GridLayout& grid = session.pane_layout;
  const float cell_w = static_cast<float>(std::max<std::uint32_t>(grid.cell_width, 1));
  const float cell_h = static_cast<float>(std::max<std::uint32_t>(grid.cell_height, 1));
  const float left = static_cast<float>(grid.x) + static_cast<float>(grid.pad_left);
  const float top = static_cast<float>(grid.y) + static_cast<float>(grid.pad_top);
  // The last pixel counts as inside, hence the minus one: a left edge of 105 with 80 pixels of
  // cells gives 184.
  const float right = std::max(left, left + std::max<std::uint16_t>(grid.columns, 1) * cell_w - 1);
  const float bottom = std::max(top, top + std::max<std::uint16_t>(grid.rows, 1) * cell_h - 1);
  const GridPoint point =
      session.pointer_point.value_or(GridPoint{(left + right) / 2, (top + bottom) / 2});
  return {std::clamp(point.x, left, right), std::clamp(point.y, top, bottom)};
}

}  // namespace vexa::app
