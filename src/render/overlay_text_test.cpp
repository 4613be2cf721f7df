// Overlay text: fitting with dots and flowing UI texts with their marks.
#include "render/overlay_text.h"

#include <gtest/gtest.h>

namespace vexa::render {
namespace {

std::string text_of(const CellRow& row) {
  std::string out;
  for (const OverlayCell& c : row) out += c.text;
  return out;
}

TEST(OverlayText, FittingKeepsTheStartOrTheEnd) {
  EXPECT_EQ(text_of(fit_cells(shape_cells("abcdefgh", 1), 6)), "abc...");
  EXPECT_EQ(text_of(fit_cells(shape_cells("abcdefgh", 1), 6, true)), "...fgh");
  EXPECT_EQ(text_of(fit_cells(shape_cells("abc", 1), 6)), "abc");
  EXPECT_EQ(text_of(fit_cells(shape_cells("abcdef", 1), 2)), "..");
}

// Emphasis draws in its colour; a U+E002 that is not followed by a style selector takes no
// character with it.
TEST(OverlayText, FlowReadsMarksWithoutEatingText) {
  const std::vector<CellRow> lines =
      flow_text("say \xee\x80\x80hi\xee\x80\x81 there", 40, 1, 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(text_of(lines[0]), "say hi there");
  EXPECT_EQ(lines[0][4].color, 2u);
  EXPECT_EQ(lines[0][7].color, 1u);
  const std::vector<CellRow> stray = flow_text("a\xee\x80\x82" "bc", 40, 1, 2);
  EXPECT_EQ(text_of(stray[0]), "abc");
  EXPECT_EQ(flow_text("one\n\ntwo", 40, 1, 2).size(), 3u) << "an empty line stays";
  EXPECT_EQ(flow_text("hello world", 8, 1, 2).size(), 2u);
}

}  // namespace
}  // namespace vexa::render
