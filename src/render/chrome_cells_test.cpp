/*
 * Checks how chrome cells become drawn cells: first the column arithmetic with widths 0, 1 and 2
 * and at the 16-bit limit, then colours and styles for text that went through the flow shaper.
 */
#include "render/chrome_cells.h"

#include <gtest/gtest.h>

#include "render/testing/test_palette.h"

#include "render/flow_layout.h"

namespace vexa::render {
namespace {

const UiPalette& palette() { return testing::test_palette(); }

TEST(ChromeCellsTest, ColumnsAdvanceByAtLeastOneAndSaturate) {
  const ChromeText cells = {{terminal::SmallText("a"), 1, kCellPlain},
                            {terminal::SmallText("\u0301"), 0, kCellPlain},
                            {terminal::SmallText("\u4e2d"), 2, kCellPlain}};
  std::vector<OverlayCell> row;
  // From column 4 the widths 1, 0 and 2 advance by 1, 1 and 2, which gives 5, 6 and 8.
  EXPECT_EQ(push_chrome_cells(palette(), row, 4, cells, 7, 0), 8);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[1].column, 5);
  EXPECT_EQ(row[2].column, 6);
  row.clear();
  // The first cell moves 65,534 to 65,535; the other two are both drawn there, and so the read
  // from that column below returns the two texts together.
  EXPECT_EQ(push_chrome_cells(palette(), row, 65'534, cells, 7, 0), 65'535);
  EXPECT_EQ(row[2].column, 65'535);
  EXPECT_EQ(row_text_from(row, 65'535), "\u0301\u4e2d");
}

// Every styled span of the flow, whatever its selector, is drawn in the one accent colour;
// emphasis is italic and strong bold inside a run of any default style.
TEST(ChromeCellsTest, FlowSpansTakeTheAccentAndMarksTheirStyle) {
  ChromeTextShaper shaper(palette());
  const auto lines = shape_flow_text(
      shaper, "\ue002\ue010a\ue003\ue002\ue013b\ue003\ue000c\ue001\ue004d\ue005e", 40);
  ASSERT_EQ(lines.size(), 1u);
  std::vector<OverlayCell> row;
  const std::uint32_t muted = palette().text_muted.color.packed;
  // With italic as the default, the strong cell shows that bold replaces the default style and is
  // not combined with it.
  push_chrome_cells(palette(), row, 0, lines[0], muted, kTextItalic);
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0].color, palette().accent_text.color.packed);
  EXPECT_EQ(row[1].color, palette().accent_text.color.packed);
  EXPECT_EQ(row[2].style, kTextItalic);
  EXPECT_EQ(row[2].color, muted);
  EXPECT_EQ(row[3].style, kTextBold);
  EXPECT_EQ(row[4].style, kTextItalic) << "the run's default";
}

}  // namespace
}  // namespace vexa::render
