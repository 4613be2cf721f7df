/*
 * Turns a scroll offset into places and hits for a list whose items are stored unscrolled. Queries
 * shift either the rectangle back or the point forward by the offset, along the list's one axis,
 * and the reveal result goes through the same clamp as a plain offset.
 */
#include "render/list_view.h"

#include <algorithm>
#include <cmath>

namespace vexa::render {

float ListView::clamp_scroll(float offset) const {
  // std::clamp would return a NaN unchanged, since comparisons with it are false.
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
  // The end is tested first and the start last, so the start wins for an item longer than the
  // viewport.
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
    // The viewport test above needs the screen point; the items need the unscrolled one.
    y += scroll;
  } else {
    x += scroll;
  }
  const auto index = exact_then_grown(items, min_target, x, y);
  if (!index) return std::nullopt;
  return items[*index].id;
}

float rubber_offset(float offset, float overscroll) {
  if (std::isnan(overscroll)) return offset;
  // The pull approaches 160 px: an overscroll of 160 shows about 101.
  const float pull = 160.0f * (1.0f - std::exp(-std::fabs(overscroll) / 160.0f));
  return offset + std::copysign(pull, overscroll);
}

}  // namespace vexa::render
