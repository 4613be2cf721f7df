/*
 * Lays out small trees made by the `dock_testing` builders and checks the queries over them. Most
 * tests share one sample tree of three leaves and build its layout with `build_dock_layout`, then
 * reorder it or replace it with stale entries. The lenient queries must drop what no longer
 * resolves, and the strict ones must end the process with an exact message.
 */
#include "app/model/dock_layout.h"

#include <gtest/gtest.h>

#include "app/model/dock_test_util.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

DockNode sample() {
  // ([1 2*] | ([3] / [4 5* 6]))
  DockNode root = side_by_side(leaf({1, 2}, 1), stacked(leaf({3}), leaf({4, 5, 6}, 1)));
  // Marks session 2 with a column count, so that a later test can tell that the pane layout handed
  // out is the one of this session.
  root.split()->first->leaf()->sessions[1].pane_layout.columns = 80;
  return root;
}

TEST(DockLayout, LeavesInDepthFirstOrderWithSplitRectangles) {
  const DockNode root = sample();
  const auto layout = build_dock_layout(root, {0, 0, 200, 100});
  ASSERT_EQ(layout.size(), 3u);
  EXPECT_EQ(layout[0], (DockLayoutEntry{{0}, {0, 0, 100, 100}}));
  EXPECT_EQ(layout[1], (DockLayoutEntry{{1, 0}, {100, 0, 100, 50}}));
  EXPECT_EQ(layout[2], (DockLayoutEntry{{1, 1}, {100, 50, 100, 50}}));
  // A lone leaf gets an entry even when it holds no sessions.
  EXPECT_EQ(build_dock_layout(new_empty_leaf(), {0, 0, 5, 5}).size(), 1u);
}

TEST(DockLayout, QueriesFollowTheLayoutOrder) {
  const DockNode root = sample();
  auto layout = build_dock_layout(root, {0, 0, 200, 100});
  // With the first and last entries swapped, a query that walked the tree instead of the layout
  // would give 2, 3, 5 and fail.
  std::swap(layout[0], layout[2]);
  EXPECT_EQ(collect_visible_session_ids(layout, root),
            (std::vector<SessionId>{{5}, {3}, {2}}));
  const auto visible = collect_visible_sessions(layout, root);
  ASSERT_EQ(visible.size(), 3u);
  EXPECT_EQ(visible[2].session_id, SessionId{2});
  EXPECT_EQ(visible[2].pane_layout.columns, 80);
  EXPECT_EQ(visible[2].dock_id, root.split()->first->leaf()->id);

  const auto rects = collect_dock_rects(layout, root);
  EXPECT_EQ(rects, (std::vector<std::pair<DockPath, size_t>>{{{1, 1}, 1}, {{1, 0}, 0}, {{0}, 1}}));
  const auto sessions = collect_dock_sessions(layout, root);
  // Three tabs of {1, 1}, one of {1, 0} and two of {0}, in that order, so index 2 is the last tab
  // of the first entry and index 5 the last of all.
  EXPECT_EQ(sessions.size(), 6u);
  EXPECT_EQ(sessions[0], (std::pair{DockPath{1, 1}, size_t{0}}));
  EXPECT_EQ(sessions[2], (std::pair{DockPath{1, 1}, size_t{2}}));
  EXPECT_EQ(sessions[5], (std::pair{DockPath{0}, size_t{1}}));
  EXPECT_EQ(collect_dock_paths(layout), (std::vector<DockPath>{{1, 1}, {1, 0}, {0}}));
  EXPECT_EQ(clone_dock_layout(layout), layout);
  EXPECT_EQ(collect_active_session_ids(rects, root), (std::vector<SessionId>{{5}, {3}, {2}}));
}

TEST(DockLayout, StaleEntriesAreSkippedByTheLenientQueries) {
  const DockNode root = sample();
  std::vector<DockLayoutEntry> layout = {{{1}, {1, 2, 3, 4}},      // ends on a split
                                         {{0, 0}, {0, 0, 1, 1}},   // walks past a leaf
                                         {{0}, {5, 6, 7, 8}}};
  EXPECT_EQ(collect_visible_session_ids(layout, root), (std::vector<SessionId>{{2}}));
  EXPECT_EQ(collect_visible_sessions(layout, root).size(), 1u);
  const uint64_t left = root.split()->first->leaf()->id;
  EXPECT_EQ(collect_dock_ids(layout, root), (std::vector<uint64_t>{left}));
  EXPECT_EQ(collect_dock_id_rects(layout, root),
            (std::vector<std::pair<uint64_t, PixelRect>>{{left, {5, 6, 7, 8}}}));
  // This query is not given the tree, so it cannot tell stale paths and keeps all three.
  EXPECT_EQ(collect_dock_paths(layout).size(), 3u);
  // An index past the leaf's tabs and a stale path are skipped.
  const std::vector<std::pair<DockPath, size_t>> rects = {{{0}, 2}, {{1}, 0}, {{1, 1}, 2}};
  // Tab 2 of {1, 1} is session 6, although the active tab there is session 5: the index in the
  // pair decides.
  EXPECT_EQ(collect_active_session_ids(rects, root), (std::vector<SessionId>{{6}}));
}

TEST(DockLayoutDeathTest, StrictQueriesStopOnAStalePathOrActiveIndex) {
  const DockNode root = sample();
  const std::vector<DockLayoutEntry> stale = {{{1}, {}}};
  EXPECT_DEATH(collect_dock_rects(stale, root), "^dock path missing\n$");
  EXPECT_DEATH(collect_dock_sessions(stale, root), "^dock path missing\n$");
  // The left leaf has one tab but `active` 1, so its path resolves and the failure comes from the
  // index.
  const DockNode bad = side_by_side(leaf({1}, 1), leaf({2}));
  const auto layout = build_dock_layout(bad, {0, 0, 10, 10});
  EXPECT_DEATH(collect_visible_sessions(layout, bad), "^active dock session missing\n$");
  EXPECT_DEATH(collect_visible_session_ids(layout, bad), "^active dock session missing\n$");
}

}  // namespace
}  // namespace vexa::app
