// ListView: a scrolling list kept inside an overlay: its items laid out as if the scroll were 0,
// the viewport that shows them and the greatest scroll. The owner (page, dialog, menu) keeps the
// scroll offset and passes it to every query.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/hit_rects.h"

namespace vexa::render {

struct ListView {
  std::vector<HitRect> items;
  PixelRect viewport;
  float max_scroll = 0.0f;  // never negative
  bool vertical = true;

  // The offset clamped to [0, max_scroll]; NaN gives 0.
  [[nodiscard]] float clamp_scroll(float offset) const;
  // The offset that brings the item into view (its end first, its start winning when it is
  // longer than the viewport), clamped; the clamped current offset when no item has the id.
  [[nodiscard]] float scroll_to_reveal(float current, std::uint64_t id) const;
  // The item's rectangle at that scroll, never above or left of 0.
  [[nodiscard]] std::optional<PixelRect> item_rect(std::uint64_t id, float scroll) const;
  // The item under a point of the viewport, with the touch rule of hit_rects.h.
  [[nodiscard]] std::optional<std::uint64_t> item_at(float x, float y, float scroll,
                                                     std::uint32_t min_target) const;

  friend bool operator==(const ListView&, const ListView&) = default;
};

// The shown offset of a scroll with elastic overscroll: offset + sign(d) x 160 x (1 - e^(-|d|/160)).
// A NaN overscroll pulls nothing: the offset stays a number for hit tests and slot moves.
[[nodiscard]] float rubber_offset(float offset, float overscroll);

}  // namespace vexa::render
