/*
 * Measures the bounding box of the vertices built for each icon and compares it with the
 * rectangle's centre, the expected half size and the rectangle's left and right sides. Only the
 * horizontal extent is checked.
 */
#include "render/chrome_icons.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa::render {
namespace {

// Starts inside out, so the first vertex sets all four bounds.
struct Extent {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Extent extent_of(const std::vector<ColorVertex>& v) {
  Extent e;
  for (const ColorVertex& p : v) {
    e.x0 = std::min(e.x0, p.x);
    e.y0 = std::min(e.y0, p.y);
    e.x1 = std::max(e.x1, p.x);
    e.y1 = std::max(e.y1, p.y);
  }
  return e;
}

// Each icon stays centred in its rectangle and within it; window buttons follow their height.
TEST(ChromeIconsTest, IconsAreCentredAndSizedByCellOrButton) {
  struct Case {
    ChromeIconKind kind;
    PixelRect rect;
    float half;  // the icon's half extent, without the stroke's fringe
  };
  const Case cases[] = {
      {ChromeIconKind::Plus, {100, 0, 30, 32}, 6.25f},     // 1.25 x 10 / 2
      {ChromeIconKind::Cross, {100, 0, 20, 32}, 4.875f},   // 12.5 x 0.78 / 2
      {ChromeIconKind::Close, {100, 0, 46, 32}, 5.0f},     // round(0.16 x 32)
      {ChromeIconKind::Maximize, {100, 0, 69, 48}, 8.0f},  // round(0.16 x 48)
      {ChromeIconKind::Restore, {100, 0, 46, 32}, 5.0f},
      {ChromeIconKind::Minimize, {100, 0, 100, 200}, 32.0f},
  };
  for (const Case& c : cases) {
    const ChromeIcon icon{c.rect, {1, 1, 1, 1}, c.kind};
    // Cell width 10 without touch is what the plus and cross sizes in the table assume; the other
    // rows depend on the rectangle's height alone.
    const std::vector<ColorVertex> v = chrome_icon_vertices({&icon, 1}, false, 10);
    ASSERT_FALSE(v.empty()) << int(c.kind);
    const Extent e = extent_of(v);
    const float cx = c.rect.x + c.rect.width / 2.0f;
    EXPECT_NEAR((e.x0 + e.x1) / 2, cx, 0.01f) << int(c.kind);
    // The tolerance leaves room for the stroke, which can reach past the half extent.
    EXPECT_NEAR(e.x1 - cx, c.half, 3.0f) << int(c.kind);
    EXPECT_GE(e.x0, c.rect.x) << int(c.kind);
    EXPECT_LE(e.x1, c.rect.x + c.rect.width) << int(c.kind);
  }
  // The height is not 0, so this shows that one empty side is enough to skip an icon.
  const ChromeIcon empty{{5, 5, 0, 32}, {1, 1, 1, 1}, ChromeIconKind::Plus};
  EXPECT_TRUE(chrome_icon_vertices({&empty, 1}, false, 10).empty());
}

}  // namespace
}  // namespace vexa::render
