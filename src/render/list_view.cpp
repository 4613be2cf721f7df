#include "render/list_view.h"

#include <algorithm>
#include <cmath>

namespace vexa::render {
namespace {

std::uint16_t cell_index(float v) {
  return static_cast<std::uint16_t>(std::clamp(std::floor(v), 0.0f, 65535.0f));
}

}  // namespace

std::optional<GridCell> grid_cell_at_point(const GridLayout& grid, float x, float y) {
  const float w = static_cast<float>(std::max(grid.cell_width, 1u));
  const float h = static_cast<float>(std::max(grid.cell_height, 1u));
  const float ox = static_cast<float>(grid.x) + static_cast<float>(grid.pad_left);
  const float oy = static_cast<float>(grid.y) + static_cast<float>(grid.pad_top);
  const float ex = ox + static_cast<float>(grid.columns) * w;
  const float ey = oy + static_cast<float>(grid.rows) * h;
  // The last value below the grid's end: subtracting a fixed epsilon is lost past 2 pixels.
  const float px = std::clamp(x, ox, std::max(ox, std::nextafter(ex, ox)));
  const float py = std::clamp(y, oy, std::max(oy, std::nextafter(ey, oy)));
  const GridCell cell{cell_index((py - oy) / h), cell_index((px - ox) / w)};
  if (cell.column >= grid.columns || cell.row >= grid.rows) return std::nullopt;
  return cell;
}

std::optional<ScrollbarThumb> scrollbar_thumb(const GridLayout& grid, const terminal::Scrollbar& bar) {
  if (bar.visible >= bar.total) return std::nullopt;
  const std::uint32_t track =
      std::min(grid.height, sat_add(grid.pad_top, sat_mul(grid.rows, grid.cell_height)));
  if (track == 0) return std::nullopt;
  const float t = static_cast<float>(track);
  const float k = std::min(
      std::max(static_cast<float>(bar.visible) / static_cast<float>(bar.total) * t, 24.0f), t);
  const float travel = static_cast<float>(std::max<std::uint64_t>(bar.total - bar.visible, 1));
  return ScrollbarThumb{static_cast<float>(grid.x) + static_cast<float>(grid.width) - 10.0f,
                        static_cast<float>(grid.y), t,
                        static_cast<float>(grid.y) +
                            std::max(t - k, 0.0f) * static_cast<float>(bar.offset) / travel,
                        k};
}

float ListView::clamp_scroll(float offset) const {
  if (std::isnan(offset)) return 0.0f;
  return std::clamp(offset, 0.0f, std::max(max_scroll, 0.0f));
}

float ListView::scroll_to_reveal(float current, std::uint64_t id) const {
  const auto found = std::ranges::find_if(items, [id](const HitRect& h) { return h.id == id; });
  if (found == items.end()) return clamp_scroll(current);
  const PixelRect& r = found->rect;
  const float start = vertical ? static_cast<float>(r.y) - static_cast<float>(viewport.y)
                               : static_cast<float>(r.x) - static_cast<float>(viewport.x);
  const float end = start + static_cast<float>(vertical ? r.height : r.width);
  const float v = static_cast<float>(vertical ? viewport.height : viewport.width);
  float s = current + v < end ? end - v : current;
  if (start < s) s = start;
  return clamp_scroll(s);
}

std::optional<PixelRect> ListView::item_rect(std::uint64_t id, float scroll) const {
  const auto found = std::ranges::find_if(items, [id](const HitRect& h) { return h.id == id; });
  if (found == items.end()) return std::nullopt;
  PixelRect r = found->rect;
  if (vertical) {
    r.y = round_to_u32(std::max(static_cast<float>(r.y) - scroll, 0.0f));
  } else {
    r.x = round_to_u32(std::max(static_cast<float>(r.x) - scroll, 0.0f));
  }
  return r;
}

std::optional<std::uint64_t> ListView::item_at(float x, float y, float scroll,
                                               std::uint32_t min_target) const {
  if (!rect_contains(viewport, x, y)) return std::nullopt;
  if (vertical) {
    y += scroll;
  } else {
    x += scroll;
  }
  return item_at_point(items, min_target, x, y);
}

float rubber_offset(float offset, float overscroll) {
  if (std::isnan(overscroll)) return offset;
  const float pull = 160.0f * (1.0f - std::exp(-std::fabs(overscroll) / 160.0f));
  return offset + std::copysign(pull, overscroll);
}

std::uint16_t max_label_cells(ChromeTextShaper& shaper, std::span<const std::string> labels,
                              std::uint16_t initial) {
  std::uint16_t widest = initial;
  for (const std::string& label : labels) {
    widest = std::max(widest, cells_width(shape_chrome_str(shaper, label)));
  }
  return widest;
}

}  // namespace vexa::render
