/*
 * Checks the tab bar's layout, scrolling and hit testing with round numbers, mostly through bar(),
 * which fixes the desktop layout, 10-pixel cells and a dock 400 pixels high. Expected values are
 * worked out by hand from the column rules, so a change to a width, minimum or margin shows up
 * here as changed numbers. Several tests feed a layout straight into the hit test or the scroll
 * function, which checks that the parts agree with each other.
 */
#include "render/tab_bar_layout.h"

#include <gtest/gtest.h>

namespace vexa::render {
namespace {

// Cells of 10 pixels and a 10-pixel margin keep the cell row at the bar's left edge, so a bar
// of N x 10 pixels holds N columns.
TabBarLayout bar(std::uint64_t tabs, std::uint32_t columns, TabBarState state = {},
                 double scale = 1.0) {
  return tab_bar_layout(tabs, {0, 0, columns * 10, 400}, scale, 10, 16, state, true);
}

TEST(TabBarLayoutTest, TabsTakeTheirWidthThenSqueezeThenScroll) {
  struct Case {
    std::uint64_t tabs;
    std::uint32_t columns;
    std::uint16_t width;       // of the first tab
    std::uint16_t max_scroll;  // how far the bar scrolls
  };
  // The new-tab button takes 3 of the 103 columns, leaving an area of 100. 500 tabs at the minimum
  // of 12 need 6000 columns, hence a scroll of 5900; on the one-column bar the area is 0 and all
  // 36 columns scroll.
  const Case cases[] = {
      {1, 200, 36, 0},
      {5, 103, 20, 0},     // 180 wanted in a 100-column area: 20 each
      {20, 103, 12, 140},  // share 5, cap 12: 240 columns scroll by 140
      {500, 103, 12, 5900},
      {3, 1, 12, 36},      // a bar too narrow for the new-tab button
  };
  for (const Case& c : cases) {
    const TabBarLayout l = bar(c.tabs, c.columns);
    // Stops the test before the next line indexes an empty list.
    ASSERT_EQ(l.visible.size(), c.tabs) << c.tabs;
    EXPECT_EQ(l.visible[0].width, c.width) << c.tabs;
    EXPECT_EQ(l.max_scroll, c.max_scroll) << c.tabs;
  }
}

TEST(TabBarLayoutTest, ScrollShowsTheSelectedTabAndIsClamped) {
  TabBarState state;
  state.scroll_offset = 60'000;
  const TabBarLayout clamped = bar(20, 103, state);
  EXPECT_EQ(clamped.scroll, 140);
  const TabBarLayout l = bar(20, 103);
  // Tab 15 covers columns 180 to 192, so the smallest offset that shows its end in 100 columns is
  // 92.
  const std::uint16_t offset = scroll_to_show(l, 15, 0);
  EXPECT_EQ(offset, 16 * 12 - 100);
  state.scroll_offset = offset;
  const TabBarLayout shown = bar(20, 103, state);
  // The shown tabs start at slot 7 here, so a tab is found by its slot and not by its position.
  const auto tab = std::find_if(shown.tabs.begin(), shown.tabs.end(),
                                [](const TabBarTab& t) { return t.slot == 15; });
  ASSERT_NE(tab, shown.tabs.end());
  EXPECT_TRUE(tab->fully_visible);
  // Tab 0 starts left of offset 92, so the bar scrolls back to its start.
  EXPECT_EQ(scroll_to_show(shown, 0, offset), 0);
}

TEST(TabBarLayoutTest, BandAndCaptionButtonsFollowTheScale) {
  TabBarState state;
  state.window_buttons = true;
  const TabBarLayout l = tab_bar_layout(2, {0, 0, 1000, 400}, 1.5, 10, 16, state, true);
  EXPECT_EQ(l.band, 48u);
  EXPECT_EQ(l.reserved, 21);  // ceil(3 x 69 / 10)
  ASSERT_TRUE(l.captions[2]);
  // A button is 46 x 1.5 = 69 pixels wide and the last one ends at the bar's right edge: 1000 - 69
  // = 931.
  EXPECT_EQ(*l.captions[2], (PixelRect{931, 0, 69, 48}));
  EXPECT_EQ(tab_band_height({0, 0, 100, 1}, 4.0), 0u);
  // The scale counts as 1 and asks for 32 pixels, but a dock 20 high gives at most 19.
  EXPECT_EQ(tab_band_height({0, 0, 100, 20}, 0.5), 19u);
  // A 1-pixel window still lays out without a tab row.
  const TabBarLayout tiny = tab_bar_layout(500, {0, 0, 1, 1}, 4.0, 10, 16, state, true);
  EXPECT_EQ(tiny.band, 0u);
  // A band of 0 makes the bar's rectangle empty, so even its corner hits nothing.
  EXPECT_EQ(hit_test_tab_strip(tiny, 0, 0), std::nullopt);
}

TEST(TabBarLayoutTest, HitTestNamesThePart) {
  TabBarState state;
  state.window_buttons = true;
  state.caption = true;
  const TabBarLayout l = bar(2, 200, state);
  struct Case {
    double x;
    std::optional<ChromeHit> hit;
  };
  // The tabs cover pixels 0 to 360 and 360 to 720, each with its close button in the last 20, and
  // the new-tab button runs to 750. The caption buttons start at 1862, 1908 and 1954; the stretch
  // between is the part that moves the window.
  const Case cases[] = {
      {5, ChromeHit{ChromeButton::Tab, 0}},
      {355, ChromeHit{ChromeButton::TabClose, 0}},
      {365, ChromeHit{ChromeButton::Tab, 1}},
      {715, ChromeHit{ChromeButton::TabClose, 1}},
      {725, ChromeHit{ChromeButton::NewTab, 0}},
      {1000, ChromeHit{ChromeButton::Caption, 0}},
      {1870, ChromeHit{ChromeButton::Minimize, 0}},
      {1920, ChromeHit{ChromeButton::Maximize, 0}},
      {1999, ChromeHit{ChromeButton::Close, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_test_tab_strip(l, c.x, 10), c.hit) << c.x;
  EXPECT_EQ(hit_test_tab_strip(l, 5, 40), std::nullopt);
}

TEST(TabBarLayoutTest, TheApplicationMenuButtonComesBeforeTheTabs) {
  TabBarState state;
  state.home_label = true;
  struct Case {
    std::uint32_t columns;
    std::string_view label;
    std::uint16_t header;
  };
  // The label plus two columns, but at least five, makes 5 for "v" and 6 for "vexa"; a bar of
  // three columns cuts the button to 3.
  const Case cases[] = {{71, "v", 5}, {72, "vexa", 6}, {3, "v", 3}};
  for (const Case& c : cases) {
    const TabBarLayout l = bar(1, c.columns, state);
    EXPECT_EQ(l.home_text, c.label) << c.columns;
    EXPECT_EQ(l.header, c.header) << c.columns;
    ASSERT_TRUE(l.home) << c.columns;
    EXPECT_EQ(l.home->width, c.header * 10u) << c.columns;
  }
  const TabBarLayout l = bar(2, 200, state);
  EXPECT_EQ(hit_test_tab_strip(l, 5, 10), (ChromeHit{ChromeButton::AppMenu, 0}));
  EXPECT_EQ(hit_test_tab_strip(l, 65, 10), (ChromeHit{ChromeButton::Tab, 0}));
  // The menu button's 6 columns and two tabs of 36 put the new-tab button at pixel 780.
  EXPECT_EQ(hit_test_tab_strip(l, 785, 10), (ChromeHit{ChromeButton::NewTab, 0}));
  // The button's columns come out of the tab area: 20 tabs scroll by 6 columns more.
  EXPECT_EQ(bar(20, 103, state).max_scroll, 146);
}

TEST(TabBarLayoutTest, TheSessionsButtonFollowsTheMenuButtonWithItsBadgeAndCount) {
  TabBarState state;
  state.home_label = true;
  state.sessions_button = true;
  struct Case {
    std::uint64_t waiting;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> pinned;
    std::optional<std::string> badge;
    std::string text;
    std::uint16_t columns;
  };
  const Case cases[] = {
      {0, std::nullopt, std::nullopt, "", 4},
      {7, std::nullopt, "7", "", 4},
      {12, std::nullopt, "9+", "", 4},
      {1, std::pair{2, 15}, "1", "2/15", 9},
  };
  for (const Case& c : cases) {
    state.waiting_count = c.waiting;
    state.pinned_counts = c.pinned;
    const TabBarLayout l = bar(2, 200, state);
    EXPECT_EQ(l.badge_text, c.badge) << c.waiting;
    EXPECT_EQ(l.sessions_text, c.text) << c.waiting;
    ASSERT_TRUE(l.sessions) << c.waiting;
    // The menu button's six columns end at pixel 60, where this button starts.
    EXPECT_EQ(*l.sessions, (PixelRect{60, 0, c.columns * 10u, 32})) << c.waiting;
    EXPECT_EQ(l.header, 6 + c.columns) << c.waiting;
    EXPECT_EQ(hit_test_tab_strip(l, 61, 10), (ChromeHit{ChromeButton::Sessions, 0})) << c.waiting;
    EXPECT_EQ(hit_test_tab_strip(l, 55, 10), (ChromeHit{ChromeButton::AppMenu, 0})) << c.waiting;
    EXPECT_EQ(hit_test_tab_strip(l, (6 + c.columns) * 10 + 1, 10), (ChromeHit{ChromeButton::Tab, 0}));
  }
  // A bar with no room left after the menu button has no sessions button.
  const TabBarLayout narrow = bar(1, 3, state);
  EXPECT_FALSE(narrow.sessions);
  EXPECT_EQ(narrow.header, 3);
}

}  // namespace
}  // namespace vexa::render
