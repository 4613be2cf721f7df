#include "render/list_view.h"

#include <algorithm>
#include <cmath>

namespace vexa::render {
namespace {

bool holds(const PixelRect& r, float x, float y) {
  return x >= static_cast<float>(r.x) && y >= static_cast<float>(r.y) &&
         x < static_cast<float>(sat_add(r.x, r.width)) &&
         y < static_cast<float>(sat_add(r.y, r.height));
}

float centre_distance(const PixelRect& r, float x, float y) {
  const float dx = x - (static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f);
  const float dy = y - (static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
  return dx * dx + dy * dy;
}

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

std::uint32_t touch_target_size(double scale) {
  return std::max(44u, round_to_u32(44.0 * std::max(scale, 1.0)));
}

std::optional<std::uint64_t> nearest_grown_hit(std::span<const HitRect> entries,
                                               std::uint32_t min_size, float x, float y) {
  std::optional<std::uint64_t> best;
  float best_distance = 0.0f;
  for (const HitRect& e : entries) {
    if (!holds(base::grow_rect_centered(e.rect, min_size, min_size), x, y)) continue;
    const float d = centre_distance(e.rect, x, y);
    if (!best || d < best_distance) {
      best = e.id;
      best_distance = d;
    }
  }
  return best;
}

std::optional<std::uint64_t> item_at_point(std::span<const HitRect> entries,
                                           std::uint32_t min_size, float x, float y) {
  for (const HitRect& e : entries) {
    if (holds(e.rect, x, y)) return e.id;
  }
  if (min_size == 0) return std::nullopt;
  return nearest_grown_hit(entries, min_size, x, y);
}

float ListView::clamp_scroll(float scroll) const {
  return std::clamp(scroll, 0.0f, std::max(max_scroll, 0.0f));
}

float ListView::scroll_to_reveal(float scroll, std::uint64_t id) const {
  const auto item = std::find_if(items.begin(), items.end(), [&](const HitRect& h) { return h.id == id; });
  if (item == items.end()) return clamp_scroll(scroll);
  const bool vertical = axis == ListAxis::Vertical;
  const float start = static_cast<float>(vertical ? item->rect.y : item->rect.x) -
                      static_cast<float>(vertical ? viewport.y : viewport.x);
  const float end = start + static_cast<float>(vertical ? item->rect.height : item->rect.width);
  const float v = static_cast<float>(vertical ? viewport.height : viewport.width);
  float s = scroll + v < end ? end - v : scroll;
  if (start < s) s = start;
  return clamp_scroll(s);
}

std::optional<PixelRect> ListView::item_rect(std::uint64_t id, float scroll) const {
  for (const HitRect& h : items) {
    if (h.id != id) continue;
    const float dx = axis == ListAxis::Horizontal ? scroll : 0.0f;
    const float dy = axis == ListAxis::Vertical ? scroll : 0.0f;
    return PixelRect{round_to_u32(std::max(static_cast<float>(h.rect.x) - dx, 0.0f)),
                     round_to_u32(std::max(static_cast<float>(h.rect.y) - dy, 0.0f)), h.rect.width,
                     h.rect.height};
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ListView::item_at(float x, float y, float scroll,
                                               std::uint32_t min_size) const {
  if (!holds(viewport, x, y)) return std::nullopt;
  if (axis == ListAxis::Vertical) {
    y += scroll;
  } else {
    x += scroll;
  }
  return item_at_point(items, min_size, x, y);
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
