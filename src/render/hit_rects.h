// Hit rectangles and the two-stage touch hit test: an exact pass over the drawn rectangles, then,
// when a minimum touch target is in force, the rectangles grown to it, of which the one whose own
// centre is nearest the point wins (ties keep the earlier entry).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "render/pixel_math.h"

namespace vexa::render {

struct HitRect {
  PixelRect rect;
  std::uint64_t id = 0;
  friend bool operator==(const HitRect&, const HitRect&) = default;
};

// x <= px < x + w and y <= py < y + h, the far edges saturating.
[[nodiscard]] bool rect_contains(const PixelRect& r, float x, float y);
// The rectangle grown around its centre to at least min_target on both sides.
[[nodiscard]] PixelRect grown(const PixelRect& r, std::uint32_t min_target);

// Among the entries whose grown rectangle holds the point, the one with the nearest centre.
[[nodiscard]] std::optional<std::size_t> nearest_grown_hit(std::span<const HitRect> entries,
                                                           std::uint32_t min_target, float x,
                                                           float y);
// The first entry whose own rectangle holds the point; failing that, when min_target > 0, the
// nearest grown one. The index of the entry.
[[nodiscard]] std::optional<std::size_t> exact_then_grown(std::span<const HitRect> entries,
                                                          std::uint32_t min_target, float x,
                                                          float y);

}  // namespace vexa::render
