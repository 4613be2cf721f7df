/*
 * Turns icon descriptions into stroke vertices, all appended to one list in the order of the
 * icons. Sizes come from two sources: plus, cross and the chevrons scale with the cell width,
 * which is worked out once before the loop, while the window buttons scale with their own
 * rectangle's height. Every shape is laid out from the rectangle's centre, so the rectangle's
 * width affects only the position.
 */
#include "render/chrome_icons.h"

#include <algorithm>
#include <cmath>

#include "render/shape_tessellation.h"

namespace vexa::render {
namespace {

// Stroke settings bound to the output list. It holds a reference, so a pen must not outlive `out`.
struct Pen {
  std::vector<ColorVertex>& out;
  float width;
  Rgba color;

  void line(float x0, float y0, float x1, float y1) const {
    stroke_segment(out, x0, y0, x1, y1, width, color);
  }
  // A closed outline of the box from (x0, y0) to (x1, y1).
  void box(float x0, float y0, float x1, float y1) const {
    line(x0, y0, x1, y0);
    line(x1, y0, x1, y1);
    line(x1, y1, x0, y1);
    line(x0, y1, x0, y0);
  }
};

}  // namespace

std::vector<ColorVertex> chrome_icon_vertices(std::span<const ChromeIcon> icons, bool touch,
                                              std::uint32_t cell_width) {
  std::vector<ColorVertex> out;
  const float c = static_cast<float>(std::max(cell_width, 1u));
  const float s = 1.25f * c;
  // The thicker of a whole-number rule and a share of the icon size, and at least 1. Cell width 20
  // gives 26 / 12 = 2 against round(2.75) = 3, so 3.
  const float stroke =
      std::max(static_cast<float>(std::max(1u, (cell_width + 6) / 12)), std::round(0.11f * s));
  // Half the extent of the cross and the small chevron, larger for touch: at cell width 10 it is
  // 12.5 * 0.78 / 2 = 4.875, or 5.3125 with touch.
  const float o = s * (touch ? 0.85f : 0.78f) / 2.0f;
  for (const ChromeIcon& icon : icons) {
    if (icon.rect.width == 0 || icon.rect.height == 0) continue;
    const float cx = static_cast<float>(icon.rect.x) + static_cast<float>(icon.rect.width) / 2.0f;
    const float cy = static_cast<float>(icon.rect.y) + static_cast<float>(icon.rect.height) / 2.0f;
    const float h = static_cast<float>(icon.rect.height);
    // Half the extent of a window button's icon, at least 4 so that low buttons keep a readable
    // one. Height 32 gives round(5.12) = 5.
    const float d = std::max(4.0f, std::round(0.16f * h));
    const Pen pen{out, stroke, icon.color};
    const Pen thin{out, std::max(1.0f, std::round(0.035f * h)), icon.color};
    switch (icon.kind) {
      case ChromeIconKind::Plus:
        pen.line(cx - s / 2, cy, cx + s / 2, cy);
        pen.line(cx, cy - s / 2, cx, cy + s / 2);
        break;
      case ChromeIconKind::Cross:
        pen.line(cx - o, cy - o, cx + o, cy + o);
        pen.line(cx + o, cy - o, cx - o, cy + o);
        break;
      case ChromeIconKind::SmallChevron:
        pen.line(cx - o, cy - o / 2, cx, cy + o / 2);
        pen.line(cx + o, cy - o / 2, cx, cy + o / 2);
        break;
      case ChromeIconKind::LargeChevron:
        pen.line(cx - s / 2, cy - s / 4, cx, cy + s / 4);
        pen.line(cx + s / 2, cy - s / 4, cx, cy + s / 4);
        break;
      case ChromeIconKind::Minimize:
        thin.line(cx - d, cy, cx + d, cy);
        break;
      case ChromeIconKind::Maximize:
        thin.box(cx - d, cy - d, cx + d, cy + d);
        break;
      case ChromeIconKind::Restore: {
        // The front window, and the hooks of the one behind it.
        const float k = std::max(2.0f, std::round(0.45f * d));
        thin.box(cx - d, cy - d + k, cx + d - k, cy + d);
        thin.line(cx - d + k, cy - d + k, cx - d + k, cy - d);
        thin.line(cx - d + k, cy - d, cx + d, cy - d);
        thin.line(cx + d, cy - d, cx + d, cy + d - k);
        thin.line(cx + d, cy + d - k, cx + d - k, cy + d - k);
        break;
      }
      case ChromeIconKind::Close:
        thin.line(cx - d, cy - d, cx + d, cy + d);
        thin.line(cx + d, cy - d, cx - d, cy + d);
        break;
    }
  }
  return out;
}

}  // namespace vexa::render
