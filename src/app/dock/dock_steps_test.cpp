/*
 * Checks the dock tree steps on small hand-built trees: placing a launched session, finding the
 * first leaf with sessions, closing tabs and walking over one leaf's tabs. Trees come from the
 * dock_testing helpers, and `with_kinds` then sets the session kinds, on which both placement and
 * the last-session rule depend. Results are compared as paths and variants. For closing, the whole
 * tree is also compared as text, where brackets hold a leaf's tabs and a star marks the active
 * one.
 */
#include "app/dock/dock_steps.h"

#include <gtest/gtest.h>

#include "app/model/dock_test_util.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

// `node` must be a leaf with at least as many sessions as `kinds`, since neither is checked. It is
// taken and returned by value so that calls can be nested while building a tree.
DockNode with_kinds(DockNode node, std::initializer_list<SessionKind> kinds) {
  std::size_t i = 0;
  for (SessionKind kind : kinds) node.leaf()->sessions[i++].kind = kind;
  return node;
}

LaunchRequest to(DockTarget target) {
  LaunchRequest request;
  request.dock_target = std::move(target);
  return request;
}

TEST(LaunchPlacement, ByDockTarget) {
  constexpr SessionKind home = SessionKind::Home;
  constexpr SessionKind terminal = SessionKind::Terminal;
  DockNode root = side_by_side(
      with_kinds(leaf({1, 2, 3}, 2), {terminal, terminal, terminal}),
      side_by_side(with_kinds(leaf({4}), {home}), with_kinds(leaf({5, 6}), {home, terminal})));
  const DockPath focused{0};
  // A default request aims at the focused dock, whose active tab is index 2.
  EXPECT_EQ(launch_placement(root, focused, {}), (LaunchPlacement{ReplaceAt{{0}, 2}}));
  // {1} names the inner split, not a leaf, so there is no active tab to replace.
  EXPECT_EQ(launch_placement(root, {1}, {}), (LaunchPlacement{Nowhere{}}));
  EXPECT_EQ(launch_placement(root, focused, to(NoDock{})), (LaunchPlacement{Nowhere{}}));
  // A dock holding only the home page gets the session in its place.
  EXPECT_EQ(launch_placement(root, focused, to(DockPath{1, 0})),
            (LaunchPlacement{ReplaceAt{{1, 0}, 0}}));
  // This dock also starts with a home page, but it has a second tab, so the session is added
  // instead of taking the page's place.
  EXPECT_EQ(launch_placement(root, focused, to(DockPath{1, 1})),
            (LaunchPlacement{AddTabAt{{1, 1}}}));
  // {1, 1} is already a leaf; a path that goes on below it resolves to nothing.
  EXPECT_EQ(launch_placement(root, focused, to(DockPath{1, 1, 0})), (LaunchPlacement{Nowhere{}}));
}

TEST(FirstNonemptyLeaf, IsTheLeftmostLeafWithSessions) {
  // The search passes the empty leaves {0, 0}, {0, 1} and {1, 0} before it reaches {1, 1}.
  DockNode root = side_by_side(side_by_side(leaf({}), leaf({})), stacked(leaf({}), leaf({7})));
  EXPECT_EQ(first_nonempty_leaf_path(root), (DockPath{1, 1}));
  // The route is appended to what the path already holds, so the leading 9 must survive.
  DockPath prefix{9};
  EXPECT_TRUE(find_first_nonempty_leaf(root, prefix));
  EXPECT_EQ(prefix, (DockPath{9, 1, 1}));
  DockNode empty = side_by_side(leaf({}), leaf({}));
  DockPath unchanged{1};
  EXPECT_FALSE(find_first_nonempty_leaf(empty, unchanged));
  EXPECT_EQ(unchanged, (DockPath{1}));
  EXPECT_EQ(first_nonempty_leaf_path(empty), std::nullopt);
}

TEST(CloseSessionAt, ActiveTabAndCollapse) {
  struct Case {
    std::size_t active;
    std::size_t closed;
    std::string tree;
  };
  const Case cases[] = {
      {2, 1, "[1 3*]"},  // a later active tab moves down with its tab
      {2, 2, "[1 2*]"},  // the active last tab: the new last one
      {0, 0, "[2* 3]"},  // the active first tab: the one that took its place
  };
  for (const Case& c : cases) {
    DockNode root = leaf({1, 2, 3}, c.active);
    const TabRemoval removal = close_session_at(root, {}, c.closed);
    const auto* removed = std::get_if<TabRemoval::Removed>(&removal.value);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->focus_path, DockPath{});
    EXPECT_FALSE(removed->collapsed);
    EXPECT_EQ(describe(root), c.tree);
  }

  // Leaf {0} empties and is pruned, so the inner split becomes the root. Session 2 moves from {1,
  // 0} to {0}, which is where the focus must go.
  DockNode root = side_by_side(leaf({1}), side_by_side(leaf({2}), leaf({3})));
  const TabRemoval removal = close_session_at(root, {0}, 0);
  const auto* removed = std::get_if<TabRemoval::Removed>(&removal.value);
  ASSERT_NE(removed, nullptr);
  EXPECT_TRUE(removed->collapsed);
  EXPECT_EQ(removed->focus_path, (DockPath{0}));
  EXPECT_EQ(describe(root), "([2*] | [3*])");
}

TEST(CloseSessionAt, TheLastSessionStays) {
  DockNode terminal = with_kinds(leaf({1}), {SessionKind::Terminal});
  EXPECT_TRUE(
      std::holds_alternative<TabRemoval::LastSession>(close_session_at(terminal, {}, 0).value));
  EXPECT_EQ(describe(terminal), "[1*]");

  // The empty leaf beside the browser pane does not count: one session in the tree makes it the
  // last. The tree must stay unchanged, because putting the home page in is left to the caller.
  DockNode browser = side_by_side(leaf({}), with_kinds(leaf({1}), {SessionKind::Browser}));
  const TabRemoval replace = close_session_at(browser, {1}, 0);
  const auto* last = std::get_if<TabRemoval::ReplaceLast>(&replace.value);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->path, (DockPath{1}));
  EXPECT_EQ(last->index, 0u);
  EXPECT_EQ(last->request.applet, Applet::Home);
  EXPECT_EQ(describe(browser), "([] | [1*])");

  // Index 2 is one past the last tab, and {0, 1} leads below a root that is itself a leaf.
  DockNode root = leaf({1, 2});
  EXPECT_TRUE(std::holds_alternative<TabRemoval::NotFound>(close_session_at(root, {}, 2).value));
  EXPECT_TRUE(
      std::holds_alternative<TabRemoval::NotFound>(close_session_at(root, {0, 1}, 0).value));
}

// The range is half-open: 0 to 4 gives the indices 0, 1, 2 and 3, then none.
TEST(LeafTabWalk, YieldsEachIndexWithItsOwnPath) {
  LeafTabWalk walk({1, 0}, 0, 4);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(walk.next(), (TabPosition{{1, 0}, i}));
  EXPECT_EQ(walk.next(), std::nullopt);
}

}  // namespace
}  // namespace vexa::app
