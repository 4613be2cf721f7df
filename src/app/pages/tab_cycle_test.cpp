/*
 * Checks the walking order and the wrapping steps on small dock trees laid out by
 * build_dock_layout, naming tabs by session id so the expected order reads as a list of numbers.
 */
#include "app/pages/tab_cycle.h"

#include <gtest/gtest.h>

#include "app/model/dock_test_util.h"

namespace vexa::app {
namespace {

using dock_testing::leaf;
using dock_testing::side_by_side;
using dock_testing::stacked;

// The order must come from this same root, since each path is looked up in it and the leaf is used
// without a null check.
std::vector<std::uint64_t> ids_in(const std::vector<TabCycleEntry>& order, const DockNode& root) {
  std::vector<std::uint64_t> ids;
  for (const auto& [path, index] : order) {
    ids.push_back(leaf_at_path(root, path)->sessions[index].id.value);
  }
  return ids;
}

// Two docks stacked on the left and one on the right: the right one comes before the lower left
// one, though the tree lists it last.
TEST(TabCycle, DocksTopToBottomThenLeftToRightTabsInOrder) {
  // The paths are {0, 0} for the upper left dock, {0, 1} for the lower left and {1} for the right.
  const DockNode root = side_by_side(stacked(leaf({1, 2}), leaf({3})), leaf({4, 5}, 1));
  const auto layout = build_dock_layout(root, PixelRect{0, 0, 800, 600});
  const auto order = tab_cycle_order(layout, root);
  EXPECT_EQ(ids_in(order, root), (std::vector<std::uint64_t>{1, 2, 4, 5, 3}));

  const DockPath right{1};
  // Tab 5 is at position 3, so one step on reaches tab 3 in the lower left dock; the next step
  // wraps to tab 1.
  EXPECT_EQ(tab_cycle_target(order, right, 1, +1), (TabCycleEntry{DockPath{0, 1}, 0}));
  EXPECT_EQ(tab_cycle_target(order, DockPath{0, 1}, 0, +1), (TabCycleEntry{DockPath{0, 0}, 0}));
  EXPECT_EQ(tab_cycle_target(order, DockPath{0, 0}, 0, -1), (TabCycleEntry{DockPath{0, 1}, 0}));
  EXPECT_EQ(tab_cycle_target(order, right, 0, -1), (TabCycleEntry{DockPath{0, 0}, 1}));
  // The right dock has no tab 7, so the pair is not in the order.
  EXPECT_EQ(tab_cycle_target(order, right, 7, +1), std::nullopt);
}

TEST(TabCycle, OneTabHasNothingToStepTo) {
  const DockNode root = leaf({1});
  const auto layout = build_dock_layout(root, PixelRect{0, 0, 800, 600});
  const auto order = tab_cycle_order(layout, root);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(tab_cycle_target(order, DockPath{}, 0, +1), std::nullopt);

  const DockNode two = leaf({1, 2});
  const auto two_order = tab_cycle_order(build_dock_layout(two, PixelRect{0, 0, 80, 60}), two);
  // With two tabs both directions lead to the other tab, each time across an end of the list.
  EXPECT_EQ(tab_cycle_target(two_order, DockPath{}, 1, +1), (TabCycleEntry{DockPath{}, 0}));
  EXPECT_EQ(tab_cycle_target(two_order, DockPath{}, 0, -1), (TabCycleEntry{DockPath{}, 1}));
}

}  // namespace
}  // namespace vexa::app
