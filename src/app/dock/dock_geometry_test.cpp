// Geometry of docking: dividers and the divider under a point, dragging a seam, the compass
// over a dock and the part of it each drop zone gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/dock/dock_drop.h"
#include "app/dock/dock_surgery.h"
#include "app/model/dock_layout.h"
#include "app/model/dock_test_util.h"

namespace vexa::app {
namespace {

using dock_testing::leaf;
using dock_testing::side_by_side;
using dock_testing::stacked;

// The expected numbers centre each 4-pixel divider on its seam: 501 - 2 = 499 for the root and 200
// - 2 = 198 for the inner one. The inner divider spans just the root's second half, so it starts
// at x 501 and is 1001 - 501 = 500 wide.
TEST(DockGeometry, DividersSitOnTheSeamsInPreOrder) {
  // (A | (B / C)) over 1001 x 400: the root's seam at 501, the inner one at 200.
  const DockNode root = side_by_side(leaf({1}), stacked(leaf({2}), leaf({3})));
  const auto d = dock_dividers(root, {0, 0, 1001, 400}, 4);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], (PixelRect{499, 0, 4, 400}));
  EXPECT_EQ(d[1], (PixelRect{501, 198, 500, 4}));
  EXPECT_EQ(dock_dividers(root, {0, 0, 1001, 400}, 0)[0].width, 1u) << "0 counts as 1";
  // A ratio of 0.001 over 1000 pixels puts the seam about one pixel in, so half of a 4-pixel
  // divider would reach past the left edge.
  const DockNode edge = side_by_side(leaf({1}), leaf({2}), 0.001f);
  EXPECT_EQ(dock_dividers(edge, {0, 0, 1000, 10}, 4)[0].x, 0u) << "never left of the area";
  EXPECT_TRUE(dock_dividers(leaf({1}), {0, 0, 100, 100}, 4).empty());
}

// The root's divider covers x 499 to 503 over the full height, the inner one y 198 to 202 from x
// 501 on. The point (502, 199) is inside both, and the root's empty path must win.
TEST(DockGeometry, TheOuterDividerIsFoundBeforeTheInner) {
  const DockNode root = side_by_side(leaf({1}), stacked(leaf({2}), leaf({3})));
  // One scratch path serves all the lookups. It has to come back empty after hits and misses
  // alike, or the next lookup would start from a stale route.
  DockPath scratch;
  struct Case {
    float x, y;
    std::optional<DockPath> path;
  } cases[] = {
      {500, 10, DockPath{}},   {502, 199, DockPath{}} /* both: the root's */,
      {700, 200, DockPath{1}}, {700, 100, std::nullopt},
      {std::nanf(""), 10, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto hit = layout_split(root, {0, 0, 1001, 400}, 4, c.x, c.y, scratch);
    // A miss becomes nullopt rather than an empty path, because the empty path is a real answer:
    // the root's divider.
    EXPECT_EQ(hit ? std::optional(hit->path) : std::nullopt, c.path) << c.x << "," << c.y;
    EXPECT_TRUE(scratch.empty());
  }
  EXPECT_EQ(layout_split(root, {0, 0, 1001, 400}, 4, 700, 200, scratch)->axis, SplitAxis::Stacked);
}

// The ratio is the pointer's offset in the area over the area's width: 200 / 500 = 0.4, and with
// the area starting at 100, (200 - 100) / 500 = 0.2. A minimum of 6 pixels limits it to 6 / 500 =
// 0.012 at one end and 0.988 at the other, which is also where an infinite pointer ends. In the
// 10-pixel area 8 / 10 is cut to 0.5, so the seam has no room to move.
TEST(DockGeometry, ASeamFollowsThePointerWithinTheChildMinimum) {
  struct Case {
    PixelRect area;
    float x;
    std::uint32_t least;
    float ratio;
    bool changed;
  } cases[] = {
      {{0, 0, 500, 50}, 200, 6, 0.4f, true},
      {{0, 0, 500, 50}, -50, 6, 0.012f, true},
      {{0, 0, 500, 50}, 1e9f, 6, 0.988f, true},
      {{0, 0, 500, 50}, std::numeric_limits<float>::infinity(), 6, 0.988f, true},
      {{0, 0, 500, 50}, std::nanf(""), 6, 0.5f, false} /* an even split already */,
      {{0, 0, 10, 50}, 1, 8, 0.5f, false} /* the minimum is capped at half */,
      {{0, 0, 500, 50}, 250.00001f, 6, 0.5f, false} /* within the epsilon */,
      {{100, 0, 500, 50}, 200, 6, 0.2f, true},
  };
  for (const Case& c : cases) {
    // A fresh, evenly split tree for each case, so that `changed` is measured against 0.5 and not
    // against the case before.
    DockNode root = side_by_side(leaf({1}), leaf({2}));
    EXPECT_EQ(set_split_ratio_at(root, {}, c.area, c.x, 0, c.least), c.changed) << c.x;
    EXPECT_NEAR(root.split()->ratio, c.ratio, 1e-6) << c.x;
  }
  DockNode nested = side_by_side(leaf({1}), stacked(leaf({2}), leaf({3})));
  // The path leads to the stacked split, so y counts and x does not: 100 of 400 pixels gives 0.25.
  EXPECT_TRUE(set_split_ratio_at(nested, {1}, {0, 0, 1000, 400}, 0, 100, 4));
  EXPECT_NEAR(nested.split()->second->split()->ratio, 0.25f, 1e-6);
  // Both refusals come from a path that does not end at a split: {0} is a leaf, and {0, 1} tries
  // to go on below that leaf.
  EXPECT_FALSE(set_split_ratio_at(nested, {0}, {0, 0, 1000, 400}, 0, 100, 4)) << "a leaf";
  EXPECT_FALSE(set_split_ratio_at(nested, {0, 1}, {0, 0, 1000, 400}, 0, 100, 4));
}

TEST(DockGeometry, CompassButtonsAndBar) {
  // A 60-pixel dock: 18-pixel buttons around a 30-pixel bar, clamped into the dock.
  const Compass small = compass_geometry({0, 0, 60, 60}, 1.0);
  // The bar is centred: (60 - 30) / 2 = 15 and (60 - 18) / 2 = 21. There is no room for the edge
  // buttons beside it, so they are pushed back to 0 and to 60 - 18 = 42 and overlap the bar.
  EXPECT_EQ(small.centre, (PixelRect{15, 21, 30, 18}));
  EXPECT_EQ(small.left, (PixelRect{0, 21, 18, 18}));
  EXPECT_EQ(small.right, (PixelRect{42, 21, 18, 18}));
  EXPECT_EQ(small.top, (PixelRect{21, 0, 18, 18}));
  EXPECT_EQ(small.bottom, (PixelRect{21, 42, 18, 18}));
  // Scale 2 in a large dock: 72-pixel buttons 20 pixels from a 119-pixel bar.
  const Compass big = compass_geometry({0, 0, 1000, 800}, 2.0);
  // From the bar at 440, the left button starts at 440 - 20 - 72 = 348 and the right one at 440 +
  // 119 + 20 = 579. Vertically the same gap gives 364 - 20 - 72 = 272 and 364 + 72 + 20 = 456. Top
  // and bottom sit on the bar's middle, 440 + 59 - 36 = 463.
  EXPECT_EQ(big.centre, (PixelRect{440, 364, 119, 72}));
  EXPECT_EQ(big.left, (PixelRect{348, 364, 72, 72}));
  EXPECT_EQ(big.right, (PixelRect{579, 364, 72, 72}));
  EXPECT_EQ(big.top, (PixelRect{463, 272, 72, 72}));
  EXPECT_EQ(big.bottom, (PixelRect{463, 456, 72, 72}));

  struct Case {
    float x, y;
    bool own;
    DropZone zone;
  } cases[] = {
      {360, 400, false, DropZone::Left}, {500, 400, false, DropZone::Tabs},
      {500, 400, true, DropZone::None},  {430, 400, true, DropZone::Left},
      {600, 300, false, DropZone::Right},
      // Away from every button: no drop, whichever side of the bar.
      {10, 400, true, DropZone::None},   {990, 400, false, DropZone::None},
      {500, 10, false, DropZone::None},  {500, 790, false, DropZone::None},
      {340, 400, false, DropZone::None}, {500, 530, false, DropZone::None},
  };
  // The buttons span x 348 to 651 and y 272 to 528. (600, 300) is on no button but inside that
  // box, so it still gets a side, as does (430, 400) in the gap left of the bar. (340, 400) and
  // (500, 530) lie just outside and get None.
  for (const Case& c : cases) EXPECT_EQ(compass_zone(big, c.x, c.y, c.own), c.zone) << c.x << "," << c.y;

  // Arrows aim at a side; the opposite arrow steps back to the centre of another dock.
  struct Step {
    DropZone chosen, pressed;
    bool own;
    DropZone zone;
  } steps[] = {
      {DropZone::None, DropZone::Left, true, DropZone::Left},
      {DropZone::Tabs, DropZone::Top, false, DropZone::Top},
      {DropZone::Left, DropZone::Right, false, DropZone::Tabs},
      {DropZone::Left, DropZone::Right, true, DropZone::Right},
      {DropZone::Top, DropZone::Left, false, DropZone::Left},
  };
  for (const Step& s : steps) EXPECT_EQ(step_drop_zone(s.chosen, s.pressed, s.own), s.zone);
  EXPECT_EQ(zone_button_rect(big, DropZone::Tabs), big.centre);
  EXPECT_EQ(zone_button_rect(big, DropZone::None), std::nullopt);

  // Drawing order puts the top button at index 1, after the left one.
  const ZoneButtons others = zone_buttons(big, DropZone::Top, false);
  ASSERT_EQ(others.count, 5u);
  EXPECT_EQ(others.buttons[1].zone, DropZone::Top);
  EXPECT_TRUE(others.buttons[1].highlighted);
  EXPECT_FALSE(others.buttons[0].highlighted);
  EXPECT_EQ(zone_buttons(big, DropZone::None, true).count, 4u) << "no centre over the own dock";
}

// Halves round down: 101 wide gives 50, so the right half starts at 10 + 101 - 50 = 61, and 51
// high gives 25, so the bottom half starts at 20 + 51 - 25 = 46. A 1-pixel dock keeps its one
// pixel instead of halving to 0. For Tabs the band takes 32 pixels off the top, leaving 300 - 32 =
// 268.
TEST(DockGeometry, DropPreviewTakesAHalfOrTheBody) {
  struct Case {
    PixelRect dock;
    DropZone zone;
    PixelRect preview;
  } cases[] = {
      {{10, 20, 1, 50}, DropZone::Left, {10, 20, 1, 50}},
      {{10, 20, 101, 50}, DropZone::Right, {61, 20, 50, 50}},
      {{10, 20, 100, 51}, DropZone::Top, {10, 20, 100, 25}},
      {{10, 20, 100, 51}, DropZone::Bottom, {10, 46, 100, 25}},
      {{10, 20, 100, 300}, DropZone::Tabs, {10, 52, 100, 268}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drop_preview_rect(c.dock, c.zone, 1.0), c.preview) << int(c.zone);
  }
}

}  // namespace
}  // namespace vexa::app
