/*
 * Pins the geometry and order of the spans that button_chips.h builds, using small grids whose
 * pixel results can be worked out by hand. Chips come first, then button rows, tab highlights, and
 * selections with styled ranges. Tests index straight into the returned vectors, so the order of
 * the spans is checked along with their values.
 */
#include "render/button_chips.h"

#include <gtest/gtest.h>

#include "render/testing/test_palette.h"

namespace vexa::render {
namespace {

const UiPalette& palette() { return testing::test_palette(); }

TEST(ButtonChipsTest, ChipsReachAThirdOfACellAroundTheirRow) {
  struct Case {
    CellGrid grid;
    ButtonPlace place;
    std::uint16_t base;
    PixelRect chip;
  };
  // A chip's text row is base + 2 * row: the second case has base 1 and row 1, so text row 3, and
  // starts 18 / 3 = 6 pixels above it with height 18 + 12 = 30. At cell height 2 the third rounds
  // to 0. In the last case 2 - 6 stops at 0 and the height stays 30.
  const Case cases[] = {
      {{10, 100, 8, 2}, {0, 0, 1, 3}, 0, {18, 100, 24, 2}},
      {{10, 100, 8, 18}, {0, 1, 1, 3}, 1, {18, 100 + 18 * 3 - 6, 24, 30}},
      {{0, 2, 8, 18}, {0, 0, 0, 3}, 0, {0, 0, 24, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(chip_rect(c.place, c.grid, c.base), c.chip);
}

TEST(ButtonChipsTest, RowsDrawBordersFillsAndNothingForIdleFlatButtons) {
  const CellGrid grid{0, 20, 10, 18};
  const std::vector<ButtonPlace> places = {{0, 0, 0, 6, false}, {1, 0, 8, 6, true},
                                           {2, 0, 16, 6, false}};
  const ButtonRowStyle framed{false, 1, palette().surface_strong.color.rgba};
  const auto spans = button_row_spans(places, 0, 2, grid, 0, framed, palette());
  // Pressed: fill only. Idle primary: fill only. Focused: four edges and a fill.
  ASSERT_EQ(spans.size(), 1u + 1u + 5u);
  EXPECT_TRUE(spans[0].pressed);
  EXPECT_EQ(spans[0].layer, kGroundLayer);
  EXPECT_EQ(spans[1].color, palette().accent_focus.rgba);
  // The top edge of the focused button: column 16 * 10 gives x 160, and 20 - 6 gives y 14.
  EXPECT_EQ(spans[2].rect, (PixelRect{160, 14, 60, 1}));
  EXPECT_EQ(spans[6].color, palette().accent_tint.color.rgba);
  const ButtonRowStyle flat{true, 1, {}};
  EXPECT_EQ(button_row_spans(places, std::nullopt, std::nullopt, grid, 0, flat, palette()).size(), 1u)
      << "the idle primary button alone";
  // A border wider than the chip keeps the far edges on the chip's own origin.
  const ButtonRowStyle thick{false, 500, {}};
  // Index 1 is the bottom edge and index 3 the right edge, the two placed by subtracting the
  // border from the far side.
  const auto wide = button_row_spans(std::span(places).first(1), std::nullopt, std::nullopt, grid,
                                     0, thick, palette());
  EXPECT_EQ(wide[1].rect.y, 14u);
  EXPECT_EQ(wide[3].rect.x, 0u);
}

TEST(ButtonChipsTest, TabHighlightsSkipPrimaryButtons) {
  const CellGrid grid{0, 0, 10, 18};
  const std::vector<ButtonPlace> places = {{0, 0, 0, 5}, {1, 0, 6, 5}, {2, 0, 12, 5}};
  const std::vector<ButtonLook> buttons = {{true}, {}, {}};
  // Segment 0 is selected but primary according to `buttons`, so only the focused segment 2 gives
  // a span.
  const auto spans = tab_strip_highlight(places, buttons, grid, 0, 0, 2, palette());
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].color, palette().surface_raised.color.rgba);
}

TEST(ButtonChipsTest, SelectionsGiveOneSpanPerRowInEitherOrder) {
  const CellGrid grid{5, 0, 10, 20};
  const std::vector<std::uint16_t> rows = {8, 0, 6};
  const Rgba c{1, 0, 0, 1};
  // The end column is exclusive. Row 0 covers columns 2 to 8, so x is 5 + 20 and the width 60; row
  // 2 covers columns 0 to 3, width 30.
  const auto forward = selection_spans(rows, 0, {0, 2}, {2, 3}, grid, c);
  EXPECT_EQ(forward, selection_spans(rows, 0, {2, 3}, {0, 2}, grid, c));
  ASSERT_EQ(forward.size(), 2u) << "the empty row gives nothing";
  EXPECT_EQ(forward[0].rect, (PixelRect{25, 0, 60, 20}));
  EXPECT_EQ(forward[1].rect, (PixelRect{5, 40, 30, 20}));
  EXPECT_EQ(selection_spans(rows, 0, {2, 1}, {2, 4}, grid, c).size(), 1u);
  const std::vector<std::vector<StyleRange>> styled = {{{0, 2, 1}, {3, 5, 2}}, {{1, 4, 1}}};
  // Style 1 occurs once in each row, and the style 2 range between them is passed over.
  EXPECT_EQ(styled_range_spans(styled, 1, grid, 0, 2, 16, c).size(), 2u);
  EXPECT_TRUE(styled_range_spans(styled, 4, grid, 0, 2, 16, c).empty());
}

}  // namespace
}  // namespace vexa::render
