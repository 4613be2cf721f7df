/*
 * Runs the sweeps on small trees and reads the effect back from each session: scrollback size,
 * drawn cursor, leaf names and attention state. The terminal tests build real terminals, while the
 * rename and tick tests work on the session records alone.
 */
#include "app/model/session_sweeps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/dock_test_util.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

std::optional<std::string> name_at(const DockNode& root, const DockPath& path) {
  return leaf_at_path(root, path)->name;
}

// ([1 2] | [3]) with a 10x4 terminal in every session.
DockNode tree_with_terminals() {
  DockNode root = side_by_side(leaf({1, 2}), leaf({3}));
  for_each_session(root, [](Session& s) {
    s.terminal = std::move(*terminal::Terminal::create(base::ColCount(10), base::RowCount(4),
                                                       terminal::TerminalColors{}));
  });
  return root;
}

void feed_lines(terminal::Terminal& t, int count) {
  std::string text;
  // The carriage return brings the cursor back to the first column, so each piece takes exactly
  // one row.
  for (int i = 0; i < count; ++i) text += "line\r\n";
  t.feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(SessionSweeps, ScrollbackLimitReachesEveryTerminal) {
  DockNode root = tree_with_terminals();
  apply_scrollback_limit(root, ScrollbackLimit{1000});
  for_each_session(root, [](Session& s) {
    feed_lines(*s.terminal, 3000);
    // 3000 lines overflow the limit, leaving 1000 rows of history plus the 4 rows on screen.
    EXPECT_EQ(s.terminal->scrollbar()->total, 1000u + 4u) << s.id.value;
  });
  apply_scrollback_limit(root, ScrollbackLimit{std::nullopt});
  for_each_session(root, [](Session& s) {
    feed_lines(*s.terminal, 3000);
    // With the old limit still in force the total would stay at 1004, so going past 3000 proves
    // that it was lifted on a terminal already in use.
    EXPECT_GT(s.terminal->scrollbar()->total, 3000u) << s.id.value;
  });
}

TEST(SessionSweeps, CursorStyleReachesEveryTerminal) {
  const std::pair<TerminalCursorShape, terminal::CursorVisual> cases[] = {
      {TerminalCursorShape::Bar, terminal::CursorVisual::Bar},
      {TerminalCursorShape::Underline, terminal::CursorVisual::Underline},
      {TerminalCursorShape::Block, terminal::CursorVisual::Block},
  };
  DockNode root = tree_with_terminals();
  // The same terminals go through all six combinations, so each pass also has to replace the style
  // set by the one before.
  for (const auto& [shape, visual] : cases) {
    for (const bool blink : {true, false}) {
      apply_cursor_style(root, blink, shape);
      for_each_session(root, [&](Session& s) {
        const auto cursor = s.terminal->snapshot()->cursor;
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->visual, visual) << s.id.value;
        EXPECT_EQ(cursor->blinking, blink) << s.id.value;
      });
    }
  }
}

TEST(SessionSweeps, RenameLeafAtCountsLeavesDepthFirst) {
  // ([1] | ([2] / [3]))
  DockNode root = side_by_side(leaf({1}), stacked(leaf({2}), leaf({3})));
  // Position 2 is the lower leaf of the nested split: [1] is 0, [2] is 1, [3] is 2.
  rename_leaf_at(root, 2, "third");
  rename_leaf_at(root, 0, "first");
  EXPECT_EQ(name_at(root, {0}), "first");
  EXPECT_EQ(name_at(root, {1, 0}), std::nullopt);
  EXPECT_EQ(name_at(root, {1, 1}), "third");

  rename_leaf_at(root, 2, std::nullopt);
  // The tree has three leaves, so position 3 is the first one past the end and no name may move.
  rename_leaf_at(root, 3, "nowhere");
  EXPECT_EQ(name_at(root, {1, 1}), std::nullopt);
  EXPECT_EQ(name_at(root, {0}), "first");
  EXPECT_EQ(name_at(root, {1, 0}), std::nullopt);

  // A root leaf without sessions is still a leaf.
  DockNode empty = new_empty_leaf();
  rename_leaf_at(empty, 0, "home");
  EXPECT_EQ(empty.leaf()->name, "home");
}

// Every tab's indicator follows the time; only the tab each dock shows has its finished command
// taken as seen, so a background tab keeps asking for attention.
TEST(SessionSweeps, TickSweepUpdatesIndicatorsAndAcknowledgesShownTabs) {
  DockNode root = side_by_side(leaf({1, 2}), leaf({3}));
  const base::Instant start{100, 0};
  // Every session starts with a finished command, so what differs after the sweep comes from being
  // shown or having fresh output.
  for_each_session(root, [&](Session& s) { s.command_finished_at = start; });
  Session& busy = root.split()->second->leaf()->sessions[0];
  busy.last_output_at = start;
  const auto activity = [&] {
    std::vector<int> out;
    for_each_session(root, [&](const Session& s) { out.push_back(s.activity); });
    return out;
  };

  EXPECT_TRUE(sweep_session_ticks(root, start + base::Duration::from_millis(1000)));
  // Session 1 is shown, so its finish is acknowledged and reads 0. Session 2 sits behind it and
  // stays done, 2. Session 3 printed one second ago and counts as working, 1.
  EXPECT_EQ(activity(), (std::vector<int>{0, 2, 1}));
  EXPECT_FALSE(root.split()->first->leaf()->sessions[0].command_finished_at);
  EXPECT_TRUE(root.split()->first->leaf()->sessions[1].command_finished_at);
  EXPECT_FALSE(busy.command_finished_at) << "seen while busy too";

  // At 1.4 s no indicator has moved and nothing is left to acknowledge, so the sweep reports no
  // change. The busy state ends at exactly 1.5 s.
  EXPECT_FALSE(sweep_session_ticks(root, start + base::Duration::from_millis(1400)));
  EXPECT_TRUE(sweep_session_ticks(root, start + base::Duration::from_millis(1500)))
      << "output 1.5 s ago is no longer busy";
  // Session 3 falls to 0 and not to done, because the first sweep already took its finish as seen.
  EXPECT_EQ(activity(), (std::vector<int>{0, 2, 0}));

  DockNode empty = new_empty_leaf();
  EXPECT_FALSE(sweep_session_ticks(empty, start));
}

}  // namespace
}  // namespace vexa::app
