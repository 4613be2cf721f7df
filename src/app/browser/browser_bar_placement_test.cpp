/*
 * Checks which tabs get a bar and what rectangle and font it gets, on small dock trees built in
 * memory. The first test runs one split through several paths and a hidden flag, and the second
 * compares a whole placement at once.
 */
#include "app/browser/browser_bar_placement.h"

#include <gtest/gtest.h>

#include "app/model/dock_test_util.h"
#include "render/browser_bar.h"
#include "render/scene_assembly.h"

namespace vexa::app {
namespace {

using namespace dock_testing;

constexpr render::CellMetrics kCells{9, 18, 14, 4};
constexpr render::PixelRect kDock{100, 50, 800, 600};

Session browser(std::uint64_t id) {
  Session s = session(id);
  s.kind = SessionKind::Browser;
  s.cell_metrics = kCells;
  s.font_size = 15.0f;
  return s;
}

// `active` is an index into `sessions`, so it must be below their number.
DockNode leaf_of(std::vector<Session> sessions, std::size_t active) {
  DockNode node = new_empty_leaf();
  node.leaf()->sessions = std::move(sessions);
  node.leaf()->active = active;
  return node;
}

TEST(BrowserBarPlacement, OnlyTheActiveBrowserTabOfALeafWithItsBarShown) {
  std::vector<Session> first;
  first.push_back(browser(1));
  std::vector<Session> second;
  second.push_back(browser(2));
  second.push_back(session(3));  // a terminal, active
  const DockNode root = side_by_side(leaf_of(std::move(first), 0), leaf_of(std::move(second), 1));
  BrowserBarStates bars;
  struct Case {
    const char* what;
    DockPath path;
    bool hidden_bar;
    std::optional<std::uint64_t> pane;
  };
  // Path {0} is the first leaf and {1} the second; {} stops at the split above them, and {0, 1}
  // asks for a child of a leaf.
  for (const Case& c : {Case{"a browser tab without bar state yet", {0}, false, 1},
                        Case{"a browser tab whose bar is hidden", {0}, true, std::nullopt},
                        Case{"a terminal active beside a browser tab", {1}, false, std::nullopt},
                        Case{"a path that ends on the split", {}, false, std::nullopt},
                        Case{"a path that goes on past a leaf", {0, 1}, false, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    // The cases share one map, so a hidden flag from the case before must go.
    bars.clear();
    if (c.hidden_bar) bars[1].hidden = true;
    const auto placed = browser_bar_placement(root, bars, {c.path, kDock}, 1.0);
    // ASSERT, so that `*c.pane` below is read only when it holds a value.
    ASSERT_EQ(placed.has_value(), c.pane.has_value());
    if (placed) {
      EXPECT_EQ(placed->pane_id, *c.pane);
    }
  }
}

TEST(BrowserBarPlacement, TheBarSpansTheSessionAreaInTheSessionsFont) {
  std::vector<Session> tabs;
  tabs.push_back(browser(7));
  const DockNode root = leaf_of(std::move(tabs), 0);
  const auto placed = browser_bar_placement(root, BrowserBarStates{}, {{}, kDock}, 1.0);
  ASSERT_TRUE(placed);
  const render::PixelRect area = render::rect_below_top_band(kDock, 1.0);
  // The bar's full height is expected, which holds only while the area of the 600 pixel dock is at
  // least as high as the bar.
  EXPECT_EQ(*placed, (BrowserBarPlacement{area.x, area.y, area.width, render::browser_bar_height(kCells), 7,
                                          15.0f, kCells}));
  // A leaf with no tabs has no bar.
  EXPECT_FALSE(browser_bar_placement(new_empty_leaf(), BrowserBarStates{}, {{}, kDock}, 1.0));
}

}  // namespace
}  // namespace vexa::app
