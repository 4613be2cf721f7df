// Page text selections: handle sizes, where the handles of a block's selection stand, the
// highlight over a window of lines, and the word a tap selects.
#include "render/selection_handles.h"

#include <gtest/gtest.h>

namespace vexa::render {
namespace {

TEST(SelectionHandles, SizesClampToTheirRanges) {
  EXPECT_FLOAT_EQ(selection_knob_size(10), 12);
  EXPECT_FLOAT_EQ(selection_knob_size(20), 18);
  EXPECT_FLOAT_EQ(selection_knob_size(80), 56);
  EXPECT_FLOAT_EQ(selection_bar_width(10), 2);
  EXPECT_FLOAT_EQ(selection_bar_width(25), 3.5f);
  EXPECT_FLOAT_EQ(selection_bar_width(40), 4);
}

TEST(SelectionHandles, AWindowOfLinesGetsItsHighlightAndTheHandlesInView) {
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  const std::vector<std::string_view> lines{"alpha beta", "gamma", "delta epsilon"};
  // Lines 10 to 12 of a document, line 10 drawn at y 100.
  const TextBlock block{10, 50, 100, 10, 20};
  const TextSelection across{{11, 2}, {10, 6}};  // given back to front
  const auto spans = text_selection_spans(palette, across, lines, block, true);
  ASSERT_EQ(spans.size(), 2u + 4u);
  EXPECT_EQ(spans[0].rect, (PixelRect{110, 100, 40, 20})) << "\"beta\" from column 6 to the line's end";
  EXPECT_EQ(spans[1].rect, (PixelRect{50, 120, 20, 20})) << "\"ga\"";
  EXPECT_EQ(spans[0].color, palette.accent_tint.color.rgba);
  // The start handle's bar at column 6 of line 10, its knob above the line; the end's below.
  EXPECT_EQ(spans[2].rect, (PixelRect{109, 100, 2, 20}));
  EXPECT_EQ(spans[3].rect, (PixelRect{101, 82, 18, 18}));
  EXPECT_EQ(spans[4].rect, (PixelRect{69, 120, 2, 20}));
  EXPECT_EQ(spans[5].rect, (PixelRect{61, 140, 18, 18}));
  EXPECT_EQ(spans[5].style, 3);

  // An end scrolled out of the window: the highlight runs to the window's edge, one handle shows.
  const TextSelection on{{12, 6}, {40, 3}};
  const auto out_of_view = text_selection_spans(palette, on, lines, block, true);
  ASSERT_EQ(out_of_view.size(), 1u + 2u);
  EXPECT_EQ(out_of_view[0].rect, (PixelRect{110, 140, 70, 20}));
  const TextSelection before{{2, 0}, {4, 1}};
  EXPECT_TRUE(text_selection_spans(palette, before, lines, block, true).empty());
  EXPECT_EQ(text_selection_spans(palette, across, lines, block, false).size(), 2u) << "no handles";
}

TEST(SelectionHandles, AWordRunsOverPathsAndAddresses) {
  const struct {
    std::string_view line;
    std::uint16_t column;
    std::pair<std::uint16_t, std::uint16_t> word;
  } cases[] = {
      {"see src/main.c:12 here", 4, {4, 17}},
      {"see src/main.c:12 here", 16, {4, 17}},
      {"see src/main.c:12 here", 3, {3, 4}},  // a space is its own
      {"see src/main.c:12 here", 30, {30, 30}},
      {"a,b", 1, {1, 2}},
      {"日本語 x", 2, {0, 6}},  // wide letters
      {"日本語 x", 7, {7, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(selection_word_at(c.line, c.column), c.word) << c.line << " @" << c.column;
}

}  // namespace
}  // namespace vexa::render
