/*
 * Checks the tree's id counter, its geometry, its snapshots and its session lookups on small trees
 * from the `dock_testing` builders. Expected rectangles are written out as numbers, so a change in
 * rounding, clamping or saturation shows up directly. Broken input such as an `active` past the
 * tabs or a NaN ratio is used on purpose, to pin down which functions tolerate it and which end
 * the process.
 */
#include "app/model/dock_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/model/dock_layout.h"
#include "app/model/dock_test_util.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

// The counter is shared by the whole process, so the first id depends on the leaves that ran
// before. Just the differences are checked, and they hold as long as nothing else makes a leaf
// between these lines.
TEST(DockTree, DockIdsAreFreshForEveryLeaf) {
  const uint64_t a = new_leaf_dock(session(1)).leaf()->id;
  const uint64_t b = new_empty_leaf().leaf()->id;
  const uint64_t c = new_leaf_dock(session(2)).leaf()->id;
  EXPECT_GT(a, 0u);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
}

TEST(DockTree, SplitRectsDividesByTheClampedRatio) {
  // The odd width shows the rounding: 101 at 0.5 splits into 51 and 50, so the second child starts
  // at 10 + 51 = 61. The even height divides without a remainder.
  const PixelRect r{10, 20, 101, 40};
  const struct {
    float ratio;
    SplitAxis axis;
    PixelRect first, second;
  } cases[] = {
      {0.5f, SplitAxis::SideBySide, {10, 20, 51, 40}, {61, 20, 50, 40}},
      {0.5f, SplitAxis::Stacked, {10, 20, 101, 20}, {10, 40, 101, 20}},
      {0.0f, SplitAxis::SideBySide, {10, 20, 0, 40}, {10, 20, 101, 40}},
      {1.5f, SplitAxis::SideBySide, {10, 20, 101, 40}, {111, 20, 0, 40}},
      {-3.0f, SplitAxis::Stacked, {10, 20, 101, 0}, {10, 20, 101, 40}},
      {std::numeric_limits<float>::quiet_NaN(), SplitAxis::SideBySide, {10, 20, 51, 40},
       {61, 20, 50, 40}},
      {std::numeric_limits<float>::infinity(), SplitAxis::SideBySide, {10, 20, 101, 40},
       {111, 20, 0, 40}},
  };
  for (const auto& c : cases) {
    // Names the ratio and axis of the failing case, as the expectations below are the same lines
    // for all cases.
    SCOPED_TRACE(testing::Message() << c.ratio << " axis " << int(c.axis));
    const auto [first, second] = split_rects(r, c.ratio, c.axis);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
  // An extent of 0 gives both children 0; a second child past the u32 range saturates.
  EXPECT_EQ(split_rects({0, 0, 0, 5}, 0.5f, SplitAxis::SideBySide).second,
            (PixelRect{0, 0, 0, 5}));
  // The second child would start at 4294967290 + 50, past the range, so its x stops at 4294967295
  // while its width is still 100 - 50.
  EXPECT_EQ(split_rects({4294967290u, 0, 100, 5}, 0.5f, SplitAxis::SideBySide).second,
            (PixelRect{4294967295u, 0, 50, 5}));
}

TEST(DockTree, SnapshotCopiesTheStoredRatioAndActiveIds) {
  // Neither odd value may be repaired on the way: the ratio 1.5 must come out as stored, not
  // clamped, and `active` 5 in a leaf of one tab must become an unset id.
  DockNode root = side_by_side(leaf({1, 2}, 1), leaf({3}, 5), 1.5f);
  root.split()->first->leaf()->name = "left";
  const DockSnapshot snap = snapshot_dock_tree(root);
  const auto& split = std::get<DockSnapshotSplit>(snap.node);
  EXPECT_EQ(split.ratio, 1.5f);
  EXPECT_EQ(split.axis, SplitAxis::SideBySide);
  const auto& first = std::get<DockSnapshotLeaf>(split.first->node);
  EXPECT_EQ(first, (DockSnapshotLeaf{SessionId{2}, {SessionId{1}, SessionId{2}}, "left"}));
  const auto& second = std::get<DockSnapshotLeaf>(split.second->node);
  EXPECT_EQ(second, (DockSnapshotLeaf{std::nullopt, {SessionId{3}}, std::nullopt}));
}

TEST(DockTree, DividerRectStraddlesTheBoundary) {
  const DockNode lone = leaf({1});
  // The empty path addresses the root, which is a leaf here and so has no divider.
  EXPECT_FALSE(dock_rect_at_path(lone, {0, 0, 100, 50}, {}, 1).has_value());
  const DockNode root = side_by_side(leaf({1}), stacked(leaf({2}), leaf({3})));
  EXPECT_EQ(dock_rect_at_path(root, {0, 0, 100, 50}, {}, 1), (PixelRect{50, 0, 1, 50}));
  EXPECT_EQ(dock_rect_at_path(root, {0, 0, 100, 50}, {}, 4), (PixelRect{48, 0, 4, 50}));
  // The right half is {50, 0, 50, 50}, its seam lies at y 25, and half of 4 above that is 23.
  EXPECT_EQ(dock_rect_at_path(root, {0, 0, 100, 50}, {1}, 4), (PixelRect{50, 23, 50, 4}));
  EXPECT_FALSE(dock_rect_at_path(root, {0, 0, 100, 50}, {0}, 4).has_value());
  // Here the path has a step left after reaching a leaf, whereas {0} above ends on one; both give
  // none.
  EXPECT_FALSE(dock_rect_at_path(root, {0, 0, 100, 50}, {0, 1}, 4).has_value());
  const DockNode narrow = side_by_side(leaf({1}), leaf({2}), 0.5f);
  // The seam is at x 1 and half the thickness is 2, so the start saturates at 0. The divider stays
  // 4 wide although the rectangle is just 2.
  EXPECT_EQ(dock_rect_at_path(narrow, {0, 0, 2, 9}, {}, 4), (PixelRect{0, 0, 4, 9}));
}

TEST(DockTree, FindsSessionsByPathAndId) {
  DockNode root = side_by_side(side_by_side(leaf({1}), leaf({2, 3, 4})), leaf({5}));
  EXPECT_EQ(find_session_path(root, SessionId{4}), (std::pair{DockPath{0, 1}, size_t{2}}));
  EXPECT_EQ(find_session_path(root, SessionId{5}), (std::pair{DockPath{1}, size_t{0}}));
  EXPECT_FALSE(find_session_path(root, SessionId{9}).has_value());
  EXPECT_EQ(find_session_by_id(root, SessionId{3})->id, SessionId{3});
  EXPECT_EQ(find_session_by_id(root, SessionId{9}), nullptr);
  // Writes through the mutable lookup and reads back through the const one, which shows that both
  // reach the same session in the tree.
  find_session_by_id_mut(root, SessionId{3})->display_title = "three";
  EXPECT_EQ(find_session_by_id(root, SessionId{3})->display_title, "three");
  EXPECT_EQ(count_sessions(root), 5u);
  EXPECT_EQ(first_leaf_path(root), (DockPath{0, 0}));

  const DockNode empty = new_empty_leaf();
  EXPECT_EQ(count_sessions(empty), 0u);
  // An empty result is the path of the root, not a sign of failure.
  EXPECT_EQ(first_leaf_path(empty), DockPath{});
  EXPECT_FALSE(find_session_path(empty, SessionId{1}).has_value());
}

TEST(DockTree, TakeAllSessionsKeepsIterationOrder) {
  // The ids are out of numeric order, so a result that was sorted would not pass for one in tree
  // order.
  DockNode root = stacked(leaf({3, 1}), side_by_side(leaf({4}), leaf({2, 5})));
  std::vector<uint64_t> iterated;
  // Recorded first, because `take_all_sessions` below consumes the tree.
  for_each_session(root, [&](const Session& s) { iterated.push_back(s.id.value); });
  std::vector<uint64_t> taken;
  for (const Session& s : take_all_sessions(std::move(root))) taken.push_back(s.id.value);
  EXPECT_EQ(iterated, (std::vector<uint64_t>{3, 1, 4, 2, 5}));
  EXPECT_EQ(taken, iterated);
}

TEST(DockTreeDeathTest, ActiveSessionOutOfRangeIsFatal) {
  // Two tabs with `active` 2: the lowest index that is out of range, which catches a bound that is
  // off by one.
  const DockNode bad = leaf({1, 2}, 2);
  EXPECT_DEATH((void)bad.leaf()->active_session(), "^active dock session missing\n$");
}

}  // namespace
}  // namespace vexa::app
