#include "app/dock/dock_surgery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "app/dock/pinned_tree.h"
#include "app/model/dock_layout.h"
#include "app/model/dock_test_util.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

TEST(DockSurgery, RemovingATabKeepsTheActiveIndexSensible) {
  const struct {
    size_t count, active, index, after;
  } cases[] = {
      {1, 0, 0, 0},  // the only tab
      {3, 2, 0, 1},  // before the active one
      {3, 2, 2, 1},  // the active last one: the new last tab
      {3, 0, 2, 0},  // after the active one
      {3, 1, 1, 1},  // the active middle one: its successor moves in
  };
  for (const auto& c : cases) {
    DockNode node = new_empty_leaf();
    for (size_t i = 0; i < c.count; ++i) node.leaf()->sessions.push_back(session(i + 1));
    node.leaf()->active = c.active;
    const Session taken = remove_session_at(*node.leaf(), c.index);
    EXPECT_EQ(taken.id.value, c.index + 1);
    EXPECT_EQ(node.leaf()->active, c.after) << c.count << " " << c.active << " " << c.index;
  }
}

TEST(DockSurgery, SplitDockPlacesTheNewLeafBySide) {
  const struct {
    SplitSide side;
    const char* shape;
  } cases[] = {{SplitSide::Left, "([9*] | [1*])"},
               {SplitSide::Right, "([1*] | [9*])"},
               {SplitSide::Top, "([9*] / [1*])"},
               {SplitSide::Bottom, "([1*] / [9*])"}};
  for (const auto& c : cases) {
    DockNode root = leaf({1});
    const uint64_t old_id = root.leaf()->id;
    EXPECT_FALSE(split_dock(root, {}, c.side, session(9)).has_value());
    EXPECT_EQ(describe(root), c.shape);
    EXPECT_EQ(root.split()->ratio, 0.5f);
    const bool new_first = c.side == SplitSide::Left || c.side == SplitSide::Top;
    const DockLeaf* old_leaf = (new_first ? root.split()->second : root.split()->first)->leaf();
    const DockLeaf* new_leaf = (new_first ? root.split()->first : root.split()->second)->leaf();
    EXPECT_EQ(old_leaf->id, old_id);
    // The placeholder took an id, so the new leaf's id is not the next one.
    EXPECT_GT(new_leaf->id, old_id + 1);
  }
  DockNode root = side_by_side(leaf({1}), leaf({2}));
  const auto back = split_dock(root, {}, SplitSide::Left, session(9));  // a split, not a leaf
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->id, SessionId{9});
  EXPECT_TRUE(split_dock(root, {0, 1}, SplitSide::Left, session(9)).has_value());
  EXPECT_EQ(describe(root), "([1*] | [2*])");
}

TEST(DockSurgery, PathAfterPrune) {
  EXPECT_EQ(path_after_prune({1, 1, 0}, {1, 0}), (DockPath{1, 0}));
  EXPECT_EQ(path_after_prune({0}, {1, 0}), (DockPath{0}));
  EXPECT_FALSE(path_after_prune({1, 0}, {1, 0}).has_value());
  EXPECT_EQ(path_after_prune({1}, {0}), DockPath{});
  EXPECT_EQ(path_after_prune({0, 1}, {}), (DockPath{0, 1}));
}

TEST(DockSurgery, PruningLetsTheSiblingTakeTheSplitsPlace) {
  DockNode root = side_by_side(leaf({1}), stacked(leaf({}), leaf({3}), 0.25f));
  EXPECT_TRUE(rebuild_dock_tree(root, {1, 0}));
  EXPECT_EQ(describe(root), "([1*] | [3*])");
  DockNode lone = leaf({});
  EXPECT_FALSE(rebuild_dock_tree(lone, {}));  // an empty root stays
  EXPECT_TRUE(lone.is_leaf());
  DockNode kept = leaf({1});
  EXPECT_TRUE(rebuild_dock_tree(kept, {}));
  // The sibling keeps its own ratio and axis.
  DockNode nested = stacked(leaf({}), side_by_side(leaf({1}), leaf({2}), 0.3f));
  EXPECT_TRUE(rebuild_dock_tree(nested, {0}));
  EXPECT_EQ(describe(nested), "([1*] | [2*])");
  EXPECT_EQ(nested.split()->ratio, 0.3f);
}

TEST(DockSurgery, MoveWithinADock) {
  DockNode root = leaf({1, 2, 3});
  EXPECT_EQ(move_session(root, {}, 0, {}, 3), DockPath{});
  EXPECT_EQ(describe(root), "[2 3 1*]");
  EXPECT_FALSE(move_session(root, {}, 0, {}, 1).has_value());  // the same place
  EXPECT_FALSE(move_session(root, {}, 3, {}, 0).has_value());  // no such tab
  EXPECT_EQ(describe(root), "[2 3 1*]");
}

TEST(DockSurgery, MovingTheOnlyTabPrunesItsDock) {
  DockNode root = side_by_side(leaf({1}), stacked(leaf({2}), leaf({3})));
  EXPECT_EQ(move_session(root, {0}, 0, {1, 1}, 0), (DockPath{1}));
  EXPECT_EQ(describe(root), "([2*] / [1* 3])");
  DockNode pair = side_by_side(leaf({1}), leaf({2}));
  EXPECT_EQ(move_session(pair, {0}, 0, {1}, 5), DockPath{});
  EXPECT_EQ(describe(pair), "[2 1*]");
}

TEST(DockSurgery, MoveToAMissingTargetPutsTheTabBack) {
  DockNode root = side_by_side(leaf({1, 2}, 1), leaf({3}));
  EXPECT_FALSE(move_session(root, {0}, 0, {1, 0}, 0).has_value());
  EXPECT_EQ(describe(root), "([1* 2] | [3*])");  // back at its index, now the active tab
}

// Moving a dock's only tab to a target that is no leaf would prune the source first and leave
// the tab nowhere to go; the move is refused before anything is taken out.
TEST(DockSurgery, MovingAnOnlyTabToAnInvalidTargetLosesNothing) {
  DockNode root = side_by_side(leaf({1}), leaf({2}));
  EXPECT_FALSE(move_session(root, {0}, 0, {0, 1}, 0).has_value());
  EXPECT_FALSE(move_session(root, {0}, 0, {}, 0).has_value());
  EXPECT_FALSE(move_session_to_new_split(root, {0}, 0, {}, SplitSide::Left).has_value());
  EXPECT_FALSE(move_session_to_new_split(root, {0}, 0, {1, 1}, SplitSide::Left).has_value());
  EXPECT_EQ(describe(root), "([1*] | [2*])");
  DockNode lone = leaf({1});
  EXPECT_FALSE(move_session(lone, {}, 0, {1}, 0).has_value());
  EXPECT_FALSE(move_session_to_new_split(lone, {}, 0, {0}, SplitSide::Top).has_value());
  EXPECT_EQ(describe(lone), "[1*]");
}

TEST(DockSurgery, MoveToANewSplit) {
  DockNode root = side_by_side(leaf({1}), leaf({2}));
  // A dock's only tab dropped on its own edge does nothing.
  EXPECT_FALSE(move_session_to_new_split(root, {0}, 0, {0}, SplitSide::Left).has_value());
  // On another dock's bottom edge: the source leaf goes, the target splits with the tab below.
  EXPECT_EQ(move_session_to_new_split(root, {0}, 0, {1}, SplitSide::Bottom), (DockPath{1}));
  EXPECT_EQ(describe(root), "([2*] / [1*])");
  EXPECT_EQ(root.split()->axis, SplitAxis::Stacked);
  // A tab of a dock of two splits its own dock.
  DockNode two = leaf({1, 2});
  EXPECT_EQ(move_session_to_new_split(two, {}, 1, {}, SplitSide::Left), (DockPath{0}));
  EXPECT_EQ(describe(two), "([2*] | [1*])");
  // A target that is a split hands the tab back to its source.
  DockNode three = side_by_side(leaf({1, 2}), stacked(leaf({3}), leaf({4})));
  EXPECT_FALSE(move_session_to_new_split(three, {0}, 0, {1}, SplitSide::Top).has_value());
  EXPECT_EQ(describe(three), "([1* 2] | ([3*] / [4*]))");
}

// Random surgery over many seeds: after every step the tree is binary, no leaf is empty unless
// it is the root, every active index is in range, each session lives in exactly one leaf, no
// session is lost or made up, the focused path (kept the way the App keeps it) resolves to the
// same dock it named, and the layout lists every session once.
struct Checker {
  std::set<uint64_t> expected;

  void check_node(const DockNode& node, bool is_root, std::multiset<uint64_t>& seen) const {
    if (const DockLeaf* leaf = node.leaf()) {
      if (!is_root) {
        ASSERT_FALSE(leaf->sessions.empty()) << "empty leaf below the root";
      }
      if (!leaf->sessions.empty()) {
        ASSERT_LT(leaf->active, leaf->sessions.size());
      }
      for (const Session& s : leaf->sessions) seen.insert(s.id.value);
      return;
    }
    const DockSplit* split = node.split();
    ASSERT_NE(split->first, nullptr);
    ASSERT_NE(split->second, nullptr);
    check_node(*split->first, false, seen);
    check_node(*split->second, false, seen);
  }

  void check(const DockNode& root, const DockPath& focused) const {
    std::multiset<uint64_t> seen;
    check_node(root, true, seen);
    ASSERT_EQ(std::set<uint64_t>(seen.begin(), seen.end()), expected);
    ASSERT_EQ(seen.size(), expected.size()) << "a session appears twice";
    ASSERT_NE(leaf_at_path(root, focused), nullptr) << "focused path does not resolve";
    const auto layout = build_dock_layout(root, {0, 0, 1920, 1080});
    ASSERT_EQ(collect_dock_sessions(layout, root).size(), expected.size());
  }
};

DockPath random_leaf_path(const DockNode& root, std::mt19937& rng) {
  const auto layout = build_dock_layout(root, {0, 0, 100, 100});
  return layout[std::uniform_int_distribution<size_t>(0, layout.size() - 1)(rng)].path;
}

// Mostly real leaf paths, sometimes a path that is stale or wrong.
DockPath random_path(const DockNode& root, std::mt19937& rng) {
  if (rng() % 8 != 0) return random_leaf_path(root, rng);
  DockPath path(rng() % 4);
  for (uint8_t& step : path) step = rng() % 2;
  return path;
}

TEST(DockSurgery, RandomSurgeryKeepsEveryInvariant) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    uint64_t next_id = 1;
    Checker checker;
    DockNode root = new_leaf_dock(session(next_id));
    checker.expected.insert(next_id++);
    DockPath focused;
    for (int step = 0; step < 400; ++step) {
      const uint64_t focused_dock = leaf_at_path(root, focused)->id;
      const unsigned op = rng() % 12;
      if (op < 3 || checker.expected.empty()) {
        // Open a session: into a leaf as a tab, or into a new split.
        // An empty root takes the next session as its tab; splitting it would leave an empty
        // leaf beside the new one.
        const DockPath target = random_path(root, rng);
        if (rng() % 2 == 0 && count_sessions(root) > 0) {
          std::optional<Session> back = split_dock(root, target, SplitSide(rng() % 4),
                                                   session(next_id));
          if (!back) {
            checker.expected.insert(next_id);
            focused = find_session_path(root, SessionId{next_id})->first;
          }
        } else if (DockLeaf* leaf = leaf_at_path(root, target)) {
          insert_session_at(*leaf, rng() % 5, session(next_id));
          checker.expected.insert(next_id);
          focused = target;
        }
        ++next_id;
      } else if (op < 5) {
        // Close a session, as closing a tab does: remove it, then rebuild an emptied leaf away.
        const DockPath path = random_leaf_path(root, rng);
        DockLeaf* leaf = leaf_at_path(root, path);
        if (!leaf->sessions.empty()) {
          const size_t index = rng() % leaf->sessions.size();
          const Session closed = remove_session_at(*leaf, index);
          checker.expected.erase(closed.id.value);
          if (leaf->sessions.empty() && !path.empty()) {
            const std::optional<DockPath> after = path_after_prune(focused, path);
            ASSERT_TRUE(rebuild_dock_tree(root, path));
            focused = after.value_or(first_leaf_path(root));
            if (after) {
              ASSERT_EQ(leaf_at_path(root, focused)->id, focused_dock);
            }
          }
        }
      } else if (op < 6) {
        // Replace a session in place.
        const DockPath path = random_leaf_path(root, rng);
        DockLeaf* leaf = leaf_at_path(root, path);
        if (!leaf->sessions.empty()) {
          const size_t index = rng() % leaf->sessions.size();
          checker.expected.erase(leaf->sessions[index].id.value);
          leaf->sessions[index] = session(next_id);
          checker.expected.insert(next_id++);
        }
      } else if (op == 10) {
        // A divider dragged anywhere, even off the window or to no number at all.
        const float wild[] = {std::nanf(""), -1e9f, 1e9f, float(rng() % 2000)};
        const DockPath path = random_path(root, rng);
        set_split_ratio_at(root, path, {0, 0, 1920, 1080}, wild[rng() % 4], wild[rng() % 4],
                           rng() % 20);
        if (DockNode* node = node_at_path(root, path); node != nullptr && node->split()) {
          const float ratio = node->split()->ratio;
          ASSERT_TRUE(ratio >= 0.0f && ratio <= 1.0f) << ratio;
        }
      } else if (op == 11) {
        // Into the pinned-only tree and back: every session kept, the layout restored.
        const std::string before = dock_testing::describe(root);
        for_each_session(root, [&](Session& s) { s.pinned = rng() % 3 == 0; });
        const DockSnapshot snapshot = snapshot_dock_tree(root);
        const uint64_t fresh = next_dock_id();
        std::vector<Session> unpinned;
        std::optional<DockNode> pinned = filter_pinned_tree(std::move(root), unpinned);
        std::vector<std::optional<Session>> pool;
        if (pinned) {
          const auto layout = build_dock_layout(*pinned, {0, 0, 100, 100});
          for (const auto& [id, rect] : collect_dock_id_rects(layout, *pinned)) {
            ASSERT_GT(id, fresh) << "a rebuilt leaf takes a fresh dock id";
          }
          for (Session& s : take_all_sessions(std::move(*pinned))) pool.emplace_back(std::move(s));
        }
        for (Session& s : unpinned) pool.emplace_back(std::move(s));
        ASSERT_EQ(pool.size(), checker.expected.size());
        std::optional<DockNode> back = tree_from_snapshot(snapshot, pool);
        root = back ? std::move(*back) : new_empty_leaf();
        ASSERT_EQ(dock_testing::describe(root), before);
        for_each_session(root, [](Session& s) { s.pinned = s.hidden = false; });
        focused = first_leaf_path(root);
      } else {
        const DockPath source = random_path(root, rng);
        const DockLeaf* from = leaf_at_path(root, source);
        const size_t index = from == nullptr || from->sessions.empty()
                                 ? rng() % 3
                                 : rng() % (from->sessions.size() + 1);
        const std::optional<SessionId> moved =
            from != nullptr && index < from->sessions.size()
                ? std::optional(from->sessions[index].id)
                : std::nullopt;
        const DockPath target = random_path(root, rng);
        const std::optional<DockPath> answer =
            op < 8 ? move_session(root, source, index, target, rng() % 5)
                   : move_session_to_new_split(root, source, index, target, SplitSide(rng() % 4));
        if (answer) {
          ASSERT_TRUE(moved.has_value());
          const DockLeaf* to = leaf_at_path(root, *answer);
          ASSERT_NE(to, nullptr);
          ASSERT_EQ(to->active_session().id, *moved) << "the answer names the moved tab";
          focused = *answer;
        } else if (leaf_at_path(root, focused) == nullptr) {
          FAIL() << "a refused move changed the tree";
        }
      }
      checker.check(root, focused);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vexa::app
