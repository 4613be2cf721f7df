// The find bar's layout: where it sits in the pane, how wide it grows, what it shows.
#include "render/find_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "render/appearance.h"
#include "render/chrome_cells.h"

namespace vexa::render {
namespace {

const UiPalette kPalette = build_ui_palette(AppearanceSettings::defaults(true), true);
// Columns are 8 px wide and rows 16 px high, so the pixel figures in the tests are column or row
// counts times these.
constexpr CellMetrics kCell{8, 16, 12, 4};

// The view borrows `field`, which lives until draw_find_bar has returned. The pane starts at (100,
// 50) rather than at the origin, so a layout that left out the pane's offset would fail the
// position checks.
FindBarLayout bar(std::string_view query, std::uint32_t pane_width,
                  std::optional<std::string> count = std::nullopt) {
  const base::TextField field(query);
  FindBarView view;
  view.query = &field;
  view.count = std::move(count);
  view.up_enabled = view.down_enabled = true;
  return draw_find_bar(view, kPalette, {100, 50, pane_width, 400}, kCell, 12.0f);
}

std::string text(const FindBarLayout& layout) {
  return row_text_from(layout.content.text_rows.at(0), 0);
}

TEST(FindBar, SitsInThePanesTopRightCorner) {
  const FindBarLayout layout = bar("", 800);
  const PixelRect& r = layout.content.rect;
  EXPECT_EQ(r.x + r.width, 100u + 800u - 8u) << "one cell from the right edge";
  EXPECT_EQ(r.y, 50u + 8u) << "half a cell below the top";
  EXPECT_EQ(layout.field.width, 6u * 8u) << "an empty query has a six-column field";
  EXPECT_EQ(text(layout).find('/'), std::string::npos) << "no count without a query";
  // bar() asks for both arrows to be enabled, so the disabled state here comes from the empty
  // query.
  EXPECT_FALSE(layout.buttons[kFindBarUp].enabled);
  EXPECT_TRUE(layout.buttons[kFindBarClose].enabled);
}

TEST(FindBar, WidthFollowsTheQueryWithinItsBounds) {
  EXPECT_EQ(bar("ab", 800).content.grid.columns, 18u) << "never under 18 columns with room";
  const FindBarLayout counted = bar("ab", 800, "1/3");
  EXPECT_EQ(counted.content.grid.columns, 21u) << "label, field, count and buttons";
  EXPECT_NE(text(counted).find("1/3"), std::string::npos);
  EXPECT_TRUE(counted.buttons[kFindBarDown].enabled);
  // At 8 px a column the 56 columns take 448 px, which leaves room for paddings inside the 800 px
  // pane.
  const FindBarLayout longq = bar(std::string(40'000, 'x'), 800, "0/0");
  EXPECT_EQ(longq.content.grid.columns, 56u) << "a long query stops at 56 columns";
  EXPECT_LE(longq.content.rect.width, 800u);
  // A pane too narrow for the bar: one column and the paddings, inside the pane.
  const FindBarLayout narrow = bar("abc", 20);
  EXPECT_GE(narrow.content.rect.x, 100u);
}

TEST(FindBar, ButtonsAreFoundUnderThePointer) {
  const FindBarLayout layout = bar("ab", 800, "1/3");
  const PixelRect close = layout.buttons[kFindBarClose].rect;
  const auto hit = find_bar_button_at(layout, close.x + 1.0f, close.y + 1.0f, 0);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->button, kFindBarClose);
  // The window's origin lies outside the pane, which begins at (100, 50).
  EXPECT_FALSE(find_bar_button_at(layout, 0.0f, 0.0f, 0).has_value());
  // The point is 2 px past the button's right edge. Grown to 44 px about its centre, a button up
  // to 40 px wide reaches at least 2 px further on each side.
  EXPECT_EQ(find_bar_button_at(layout, close.x + close.width + 2.0f, close.y, 44)->button,
            kFindBarClose)
      << "a touch grows the target";
}

}  // namespace
}  // namespace vexa::render
