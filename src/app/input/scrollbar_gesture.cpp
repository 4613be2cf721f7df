/*
 * Computes the thumb's place from the scroll state and turns pointer positions back into rows or
 * pages; the geometry passed to thumb_drag_row and page_toward has to come from the same bar
 * state.
 */
#include "app/input/scrollbar_gesture.h"

#include <algorithm>
#include <cmath>

namespace vexa::app {

std::optional<ScrollbarGeometry> scrollbar_geometry(const terminal::Scrollbar& bar,
                                                    const render::GridLayout& pane, double scale) {
  // This also keeps total - visible above zero for the division below.
  if (bar.total <= bar.visible || pane.height == 0) return std::nullopt;
  ScrollbarGeometry g;
  g.width = std::max(2.0f, std::round(4.0f * static_cast<float>(std::max(scale, 1.0))));
  g.x = static_cast<float>(pane.width) - g.width - 2.0f;
  g.track_length = static_cast<float>(pane.height);
  // The floor of twice the width keeps a long buffer's thumb large enough to grab: 25 of 10000
  // rows in a 400 px pane would be 1 px and becomes 8 at scale 1.
  g.thumb_length = std::max(g.track_length * static_cast<float>(bar.visible) /
                                static_cast<float>(bar.total),
                            g.width * 2.0f);
  g.thumb_top = (g.track_length - g.thumb_length) * static_cast<float>(bar.offset) /
                static_cast<float>(bar.total - bar.visible);
  return g;
}

std::optional<ScrollbarPart> scrollbar_hit(const ScrollbarGeometry& g, double x, double y) {
  // Written as a negated test so that a NaN coordinate, which fails every comparison, hits
  // nothing.
  if (!(x >= g.x && x <= g.x + 10.0 && y >= g.track_top && y <= g.track_top + g.track_length)) {
    return std::nullopt;
  }
  return y >= g.thumb_top && y <= g.thumb_top + g.thumb_length ? ScrollbarPart::Thumb
                                                                : ScrollbarPart::Track;
}

std::optional<std::uint64_t> thumb_drag_row(const terminal::Scrollbar& bar,
                                            const ScrollbarGeometry& g, double y, double grab) {
  // In a very low pane the minimum thumb can be longer than the track, which leaves a range of 0
  // and no row.
  const double range = std::max(0.0, double(g.track_length) - double(g.thumb_length));
  if (range <= 0 || bar.total <= bar.visible || !std::isfinite(y)) return std::nullopt;
  // A pointer beyond either end gives the first or last position. With that 8 px thumb the range
  // is 392, so position 196 is half of 9975 rows, rounded to row 4988.
  const double pos = std::clamp(y - grab - g.track_top, 0.0, range);
  return static_cast<std::uint64_t>(std::llround(pos / range * double(bar.total - bar.visible)));
}

std::int64_t page_toward(const terminal::Scrollbar& bar, const ScrollbarGeometry& g, double y) {
  // The cap keeps the page within the signed type, so it can be negated.
  const auto page = static_cast<std::int64_t>(std::min<std::uint64_t>(bar.visible, INT32_MAX));
  if (y < g.thumb_top) return -page;
  if (y > g.thumb_top + g.thumb_length) return page;
  return 0;
}

}  // namespace vexa::app
