/*
 * Checks the geometry that overlays and grids share: cells under a point, scrollbar thumbs, grown
 * touch targets, list scrolling and label widths. The cases use small hand-made rectangles, so
 * each expected number can be worked out from the inputs.
 */
#include "render/list_view.h"

#include <gtest/gtest.h>

#include "render/testing/test_palette.h"

namespace vexa::render {
namespace {

TEST(GridGeometryTest, CellUnderAPointClampsToTheEdgeCells) {
  const GridLayout grid = grid_layout({100, 50, 800, 400}, {10, 20, 15, 5}, 4, 6, 6);
  struct Case {
    float x, y;
    GridCell cell;
  };
  const Case cases[] = {
      {0, 0, {0, 0}},
      {104, 56, {0, 0}},
      {125.5f, 77, {1, 2}},
      {5000, 5000, {static_cast<std::uint16_t>(grid.rows - 1),
                    static_cast<std::uint16_t>(grid.columns - 1)}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_cell_at_point(grid, c.x, c.y), c.cell) << c.x;
}

TEST(GridGeometryTest, ScrollbarThumbIsAtLeast24PixelsUnlessTheTrackIsShorter) {
  const GridLayout grid = grid_layout({0, 0, 200, 400}, {10, 20, 15, 5}, 4, 0, 0);
  EXPECT_EQ(scrollbar_thumb(grid, {20, 0, 20}), std::nullopt);
  // The 20 shown rows of 10,000 would give 400 x 20 / 10,000 = 0.8 px, raised to 24. The offset
  // 9,980 is the last one, so the thumb ends at the track's end.
  const auto thumb = scrollbar_thumb(grid, {10'000, 9'980, 20});
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->thumb_length, 24.0f);
  EXPECT_FLOAT_EQ(thumb->thumb_top, 400.0f - 24.0f);
  EXPECT_EQ(thumb->x, 190.0f);
  const GridLayout short_grid = grid_layout({0, 0, 200, 10}, {10, 8, 6, 2}, 4, 0, 0);
  EXPECT_EQ(scrollbar_thumb(short_grid, {100, 0, 1})->thumb_length, 8.0f);
}

TEST(HitTargetTest, TheNearestGrownTargetWinsAndTiesKeepTheFirst) {
  const std::vector<HitRect> buttons = {{{100, 100, 20, 20}, 1}, {{124, 100, 20, 20}, 2}};
  // x 123 is 3 px past the first button's end at 120 and 1 px before the second's start at 124.
  EXPECT_EQ(item_at_point(buttons, 44, 123, 110), 2u) << "in the gap, nearer the right one";
  EXPECT_EQ(item_at_point(buttons, 0, 123, 110), std::nullopt) << "the mouse gets no growth";
  EXPECT_EQ(item_at_point(buttons, 44, 122, 110), 1u) << "halfway: the earlier one";
  EXPECT_EQ(item_at_point(buttons, 44, 105, 105), 1u);
  EXPECT_EQ(touch_target_size(0.5), 44u);
  EXPECT_EQ(touch_target_size(2.0), 88u);
}

TEST(ListViewTest, RevealPlaceAndHitFollowTheScroll) {
  ListView list;
  list.viewport = {0, 100, 300, 100};
  list.max_scroll = 300;
  // Eight items of 50 px make 400, and the 100 px viewport leaves the greatest scroll of 300.
  for (std::uint64_t i = 0; i < 8; ++i) {
    list.items.push_back({{0, static_cast<std::uint32_t>(100 + 50 * i), 300, 50}, i});
  }
  list.items.push_back({{0, 500, 300, 250}, 99});
  // Item 3 ends 200 px into the list, and 200 - 100 = 100 brings that end into view.
  EXPECT_EQ(list.scroll_to_reveal(0, 3), 100.0f);
  EXPECT_EQ(list.scroll_to_reveal(150, 1), 50.0f);
  EXPECT_EQ(list.scroll_to_reveal(0, 99), 300.0f) << "a tall item shows its start (clamped)";
  EXPECT_EQ(list.scroll_to_reveal(500, 1234), 300.0f) << "an unknown id leaves the scroll";
  EXPECT_EQ(list.item_rect(3, 100), (PixelRect{0, 150, 300, 50}));
  // y 120 plus the scroll of 100 is 220, inside item 2, which runs from 200 to 250.
  EXPECT_EQ(list.item_at(10, 120, 100, 0), 2u);
  EXPECT_EQ(list.item_at(10, 99, 100, 0), std::nullopt) << "outside the viewport";
}

TEST(ListViewTest, WidestLabelInChromeColumns) {
  ChromeTextShaper shaper(testing::test_palette());
  const std::vector<std::string> labels = {"Open", "\u4e2d\u6587", "Settings"};
  // The two CJK characters take two columns each, so "Settings" is widest at 8; the last argument
  // is a floor.
  EXPECT_EQ(max_label_cells(shaper, labels, 2), 8);
  EXPECT_EQ(max_label_cells(shaper, labels, 12), 12);
}

}  // namespace
}  // namespace vexa::render
