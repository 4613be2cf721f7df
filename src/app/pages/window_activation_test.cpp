/*
 * Checks path layout through single splits on both axes, including ratios outside 0 to 1 and paths
 * of the wrong length, then the grid point with and without a remembered pointer and on a grid of
 * zero size.
 */
#include "app/pages/window_activation.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

DockNode two_leaves(float ratio, SplitAxis axis) {
  return new_split(new_leaf_dock(Session(SessionId{1})), new_leaf_dock(Session(SessionId{2})),
                   ratio, axis);
}

TEST(LayoutSplitFractionsTest, FollowsThePathThroughTheSplits) {
  const PixelRect area{10, 20, 1000, 600};
  const DockNode side = two_leaves(0.25f, SplitAxis::SideBySide);
  const std::uint8_t first[] = {0};
  const std::uint8_t second[] = {1};
  // A quarter of the width of 1000 is 250, so the second child starts at 10 + 250 = 260 and keeps
  // the other 750.
  EXPECT_EQ(layout_split_fractions(side, first, area), (PixelRect{10, 20, 250, 600}));
  EXPECT_EQ(layout_split_fractions(side, second, area), (PixelRect{260, 20, 750, 600}));
  EXPECT_EQ(layout_split_fractions(two_leaves(0.5f, SplitAxis::Stacked), second, area),
            (PixelRect{10, 320, 1000, 300}));
  EXPECT_EQ(layout_split_fractions(two_leaves(1.5f, SplitAxis::SideBySide), second, area),
            (PixelRect{1010, 20, 0, 600}));
  EXPECT_EQ(layout_split_fractions(two_leaves(-1.0f, SplitAxis::SideBySide), first, area),
            (PixelRect{10, 20, 0, 600}));
  // A path that ends on the split, or runs on past a leaf.
  EXPECT_EQ(layout_split_fractions(side, {}, area), std::nullopt);
  // Byte 0 already reaches a leaf while byte 1 is still left; a leaf has no split to follow, so
  // the answer is none and not the leaf's area.
  const std::uint8_t too_long[] = {0, 1};
  EXPECT_EQ(layout_split_fractions(side, too_long, area), std::nullopt);
}

TEST(RectClampPointTest, CentreOfTheGridOrTheRememberedPointKeptInside) {
  Session session(SessionId{1});
  session.pane_layout = {100, 50, 0, 0, 10, 20, 5, 4, 10, 5, 0.0f, 8, 4};
  // Grid cells from (105, 54) to (105 + 80 - 1, 54 + 80 - 1).
  EXPECT_EQ(rect_clamp_point(session), (GridPoint{144.5f, 93.5f}));
  session.pointer_point = GridPoint{500.0f, 0.0f};
  EXPECT_EQ(rect_clamp_point(session), (GridPoint{184.0f, 54.0f}));
  session.pointer_point = GridPoint{120.0f, 60.0f};
  EXPECT_EQ(rect_clamp_point(session), (GridPoint{120.0f, 60.0f}));
  // Zero columns and zero cell width each count as one, so the right edge is 105 + 1 - 1 = 105 and
  // x 500 is pulled back to it.
  session.pane_layout.columns = 0;
  session.pane_layout.cell_width = 0;
  session.pointer_point = GridPoint{500.0f, 60.0f};
  EXPECT_EQ(rect_clamp_point(session), (GridPoint{105.0f, 60.0f})) << "a zero grid is one cell";
}

}  // namespace
}  // namespace vexa::app
