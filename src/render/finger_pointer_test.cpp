// The finger pointer's icons, rasterised back from their quads: sizes, hot spots, the hole of
// the not-allowed ring, and points that are not finite.
#include "render/finger_pointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexa::render {
namespace {

struct Raster {
  std::vector<std::array<float, 4>> white;  // x0, y0, x1, y1 of each fill rectangle

  bool filled(float x, float y) const {
    for (const auto& r : white) {
      if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) return true;
    }
    return false;
  }
  // The centre of the fill's bounding box.
  std::pair<float, float> centre() const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& r : white) {
      x0 = std::min(x0, r[0]);
      y0 = std::min(y0, r[1]);
      x1 = std::max(x1, r[2]);
      y1 = std::max(y1, r[3]);
    }
    // Rows are drawn 3 px high from one above: the rows' own band is one in from each edge.
    return {(x0 + x1) / 2, (y0 + 1 + y1 - 1) / 2};
  }
};

Raster draw(FingerPointerKind kind, std::uint32_t cell_height, float x, float y) {
  GridLayout grid;
  grid.cell_height = cell_height;
  std::vector<ShapeVertex> out;
  draw_finger_pointer(out, grid, x, y, kind);
  Raster raster;
  EXPECT_EQ(out.size() % 6, 0u);
  for (std::size_t i = 0; i + 5 < out.size(); i += 6) {
    if (out[i].color != Rgba{1, 1, 1, 1}) continue;
    // Each quad is one pixel larger than its rectangle on every side.
    raster.white.push_back({out[i].position[0] + 1, out[i].position[1] + 1,
                            out[i + 2].position[0] - 1, out[i + 2].position[1] - 1});
  }
  return raster;
}

TEST(FingerPointer, SizeFollowsTheCellWithinItsBounds) {
  GridLayout grid;
  for (const auto& [cell, size] : {std::pair{10u, 20.0f}, {18u, 20.0f}, {40u, 36.0f}, {60u, 54.0f},
                                   {100u, 60.0f}}) {
    grid.cell_height = cell;
    EXPECT_FLOAT_EQ(finger_pointer_size(grid), size) << cell;
  }
}

TEST(FingerPointer, EachKindSitsOnItsHotSpot) {
  for (const std::uint32_t cell : {18u, 60u}) {
    const float size = cell == 18 ? 20.0f : 54.0f;
    const Raster arrow = draw(FingerPointerKind::Arrow, cell, 100, 200);
    EXPECT_TRUE(arrow.filled(100.5f, 200.5f)) << "the arrow's tip";
    EXPECT_FALSE(arrow.filled(97.5f, 200.5f));
    EXPECT_FALSE(arrow.filled(100.5f + 0.7f * size, 200.5f + 0.3f * size)) << "right of the tip";
    const Raster hand = draw(FingerPointerKind::Hand, cell, 100, 200);
    EXPECT_TRUE(hand.filled(100.5f, 200.5f)) << "the fingertip";
    for (std::uint8_t k = 2; k <= 11; ++k) {
      const Raster icon = draw(static_cast<FingerPointerKind>(k), cell, 100, 200);
      ASSERT_FALSE(icon.white.empty()) << int(k);
      const auto [cx, cy] = icon.centre();
      EXPECT_NEAR(cx, 100.0f, 1.5f) << int(k) << " at " << cell;
      EXPECT_NEAR(cy, 200.0f, 1.5f) << int(k) << " at " << cell;
    }
  }
  EXPECT_EQ(draw(static_cast<FingerPointerKind>(200), 18, 5, 5).white,
            draw(FingerPointerKind::Arrow, 18, 5, 5).white)
      << "an unknown kind draws the arrow";
}

TEST(FingerPointer, TheRingIsHollowButForItsBar) {
  const Raster ring = draw(FingerPointerKind::NotAllowed, 60, 100, 100);
  EXPECT_TRUE(ring.filled(100 + 0.42f * 54, 100)) << "on the ring";
  const float d = 0.15f * 54;
  const int diagonals = int(ring.filled(100 + d, 100 + d)) + int(ring.filled(100 + d, 100 - d));
  EXPECT_EQ(diagonals, 1) << "one diagonal is the bar, the other the hole";
}

TEST(FingerPointer, PointsThatAreNotFiniteDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  GridLayout grid;
  grid.cell_height = 18;
  std::vector<ShapeVertex> out;
  draw_finger_pointer(out, grid, nan, 10, FingerPointerKind::Arrow);
  draw_finger_pointer(out, grid, 10, -inf, FingerPointerKind::Arrow);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vexa::render
