// The selection in pane pixels: inside tests at the grid's edges, the menu band, the end a drag
// moves, the touch handle under a finger and the autoscroll's due time.
#include "app/model/selection_geometry.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

using terminal::ScreenPoint;
using terminal::Selection;

// 10 x 5 cells of 8 x 16 px from (14, 24) (a 4 px padding at (10, 20)); row 100 shows first.
render::GridLayout pane() {
  render::GridLayout p;
  p.x = 10;
  p.y = 20;
  p.pad_left = 4;
  p.pad_top = 4;
  p.width = 88;
  p.height = 88;
  p.cell_width = 8;
  p.cell_height = 16;
  p.columns = 10;
  p.rows = 5;
  return p;
}
constexpr std::uint64_t kTop = 100;

Selection sel(std::uint32_t r0, std::uint16_t c0, std::uint32_t r1, std::uint16_t c1) {
  return {ScreenPoint{base::Row(r0), base::Col(c0)}, ScreenPoint{base::Row(r1), base::Col(c1)}};
}
// The middle of a shown cell.
float cx(int column) { return 14.0f + 8.0f * float(column) + 4.0f; }
float cy(int view_row) { return 24.0f + 16.0f * float(view_row) + 8.0f; }

TEST(SelectionGeometryTest, PointsInTheSelection) {
  // Given backwards: row 101 column 7 back to row 101 column 2.
  const std::optional<Selection> s = sel(101, 7, 101, 2);
  struct Case {
    float x, y;
    bool inside;
  };
  const Case cases[] = {
      {cx(2), cy(1), true},       {cx(7), cy(1), true},   {cx(8), cy(1), false},
      {cx(1), cy(1), false},      {cx(4), cy(0), false},  {13.9f, cy(1), false},
      {14.0f + 80.0f, cy(1), false},  // the grid's right edge
      {cx(4), 24.0f + 80.0f, false},  // its bottom edge
  };
  for (const Case& c : cases) {
    EXPECT_EQ(point_in_selection(s, pane(), kTop, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_FALSE(point_in_selection(std::nullopt, pane(), kTop, cx(4), cy(1)));
  EXPECT_TRUE(point_in_selection(sel(50, 0, 104, 9), pane(), kTop, cx(9), cy(4)))
      << "the last cell counts";
}

TEST(SelectionGeometryTest, TheMenuBand) {
  const float k = 14.4f;  // the knob for 16 px rows
  // Starting above the view and ending on its last row: from the view's top, not below 0.
  const auto band = selection_band(sel(20, 3, 104, 5), pane(), kTop, 30.0f);
  ASSERT_TRUE(band.has_value());
  EXPECT_EQ(band->x, 30u);
  EXPECT_EQ(band->y, std::uint32_t(24.0f - k));
  EXPECT_EQ(band->width, 0u);
  EXPECT_EQ(band->height, std::uint32_t(std::ceil(24.0f + 5 * 16 + k - (24.0f - k))));
  // One row in the middle.
  const auto one = selection_band(sel(102, 0, 102, 4), pane(), kTop, -5.0f);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->x, 0u);
  EXPECT_EQ(one->y, std::uint32_t(24.0f + 32.0f - k));
  EXPECT_FALSE(selection_band(sel(10, 0, 99, 9), pane(), kTop, 0).has_value()) << "above";
  EXPECT_FALSE(selection_band(sel(105, 0, 110, 9), pane(), kTop, 0).has_value()) << "below";
  EXPECT_FALSE(selection_band(std::nullopt, pane(), kTop, 0).has_value());
}

TEST(SelectionGeometryTest, TheEndADragMoves) {
  const Selection row = sel(101, 2, 101, 7);  // x from 30 to 78 on screen
  EXPECT_FALSE(drag_later_end(row, pane(), kTop, 500, 50.0f, cy(1))) << "left of the middle";
  EXPECT_TRUE(drag_later_end(row, pane(), kTop, 500, 60.0f, cy(1)));
  const Selection rows = sel(100, 5, 103, 1);  // y from 24 to 88
  EXPECT_FALSE(drag_later_end(rows, pane(), kTop, 500, cx(9), cy(1)));
  EXPECT_TRUE(drag_later_end(rows, pane(), kTop, 500, cx(0), cy(3)));
  // The earlier end scrolled away: counted in cells, row 103's first cell lies 15 cells before
  // the later end's next cell and 430 after the earlier end.
  const Selection off = sel(60, 0, 104, 4);
  EXPECT_TRUE(drag_later_end(off, pane(), kTop, 500, cx(0), cy(3)));
  EXPECT_FALSE(drag_later_end(off, pane(), kTop, 500, 0.0f, 0.0f)) << "off the grid: the earlier";
}

TEST(SelectionGeometryTest, TheHandleUnderAFinger) {
  // The start handle stands at x 30 on row 101 (knob above it), the end at x 78 after column 7.
  const std::optional<Selection> s = sel(101, 2, 101, 7);
  EXPECT_EQ(selection_handle_at(s, pane(), kTop, 30.0f, cy(1) - 16.0f, 1.0),
            SelectionHandle::Start);
  EXPECT_EQ(selection_handle_at(s, pane(), kTop, 78.0f, cy(1) + 16.0f, 1.0), SelectionHandle::End);
  // Exactly between two handles 16 px apart: the earlier one; a pixel nearer the later, it.
  const std::optional<Selection> narrow = sel(101, 2, 101, 3);
  EXPECT_EQ(selection_handle_at(narrow, pane(), kTop, 38.0f, cy(1), 1.0), SelectionHandle::Start);
  EXPECT_EQ(selection_handle_at(narrow, pane(), kTop, 39.0f, cy(1), 1.0), SelectionHandle::End);
  // 23 px right of the end handle is out of a 44 px reach; at scale 2 it is within 88 px.
  EXPECT_FALSE(selection_handle_at(s, pane(), kTop, 101.0f, cy(1), 1.0).has_value());
  EXPECT_EQ(selection_handle_at(s, pane(), kTop, 101.0f, cy(1), 2.0), SelectionHandle::End);
  EXPECT_FALSE(selection_handle_at(sel(10, 0, 20, 0), pane(), kTop, 14.0f, 24.0f, 1.0))
      << "no handle shows";
}

TEST(SelectionGeometryTest, AutoscrollKeepsItsDueTimeWhileTheDirectionHolds) {
  const base::Instant t0{10, 0};
  const base::Instant t1 = t0 + base::Duration::from_millis(5);
  const auto up = autoscroll_deadline(1, std::nullopt, t0);
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(up->due, t0 + base::Duration::from_millis(16));
  EXPECT_EQ(autoscroll_deadline(1, up, t1), up) << "kept";
  const auto down = autoscroll_deadline(2, up, t1);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->due, t1 + base::Duration::from_millis(16)) << "restarted";
  EXPECT_FALSE(autoscroll_deadline(0, down, t1).has_value());
}

}  // namespace
}  // namespace vexa::app
