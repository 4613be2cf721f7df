// Tests for Unicode placeholders: the mark table, the rules for marks left out, and the
// part of the image each run of cells shows.
#include "vt/detail/kitty_graphics_placeholder.h"

#include <gtest/gtest.h>

#include "base/base64.h"

namespace vexa::vt {
namespace {

TEST(KittyPlaceholder, MarkTable) {
  // The protocol document's examples: U+0305 is 0, U+030D is 1, U+030E is 2.
  EXPECT_EQ(placeholder_mark_value(0x0305), 0u);
  EXPECT_EQ(placeholder_mark_value(0x030D), 1u);
  EXPECT_EQ(placeholder_mark_value(0x030E), 2u);
  EXPECT_EQ(placeholder_mark_value(0x1D244), 296u);
  EXPECT_EQ(placeholder_mark_value(0x0301), std::nullopt);  // excluded: composes with letters
  EXPECT_EQ(placeholder_mark_value(U'a'), std::nullopt);
  for (std::uint32_t v = 0; v < 297; ++v) EXPECT_EQ(placeholder_mark_value(placeholder_mark(v)), v);
  EXPECT_EQ(placeholder_mark(297), 0u);
}

class PlaceholderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 40 x 40 image placed virtually over 4 columns and 2 rows of 10 x 20 cells: it fits
    // 40 x 40, centred in the 40 x 40 box.
    std::string rgba(40 * 40 * 4, '\x7f');
    auto r = g.handle("Ga=T,U=1,i=42,c=4,r=2,s=40,v=40,q=2;" + base::base64_encode(rgba), screen);
    EXPECT_EQ(r.reply, "");
    EXPECT_EQ(r.cursor_right, 0u);  // a virtual placement does not move the cursor
  }

  static PlaceholderCell cell(std::int32_t row, std::uint32_t col, std::uint32_t id,
                              std::optional<std::uint32_t> r, std::optional<std::uint32_t> c,
                              std::optional<std::uint32_t> b = std::nullopt) {
    return {row, col, id, 0, r, c, b};
  }

  KittyGraphics g;
  KittyScreen screen{80, 24, 10, 20, 0, 0, false};
};

TEST_F(PlaceholderTest, FullMarksShowTheirCells) {
  // The 2x2 example of the document, at viewport cells (3,5)-(4,6), for image 42.
  std::vector<PlaceholderCell> cells = {
      cell(3, 5, 42, 0, 0), cell(3, 6, 42, 0, 1),
      cell(4, 5, 42, 1, 0), cell(4, 6, 42, 1, 1),
  };
  auto v = placeholder_views(g, cells, 10, 20);
  // Each row is one run of two cells: image columns 0-1 of 4, rows 0 and 1 of 2.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].image_id, 42u);
  EXPECT_EQ(v[0].row, 3);
  EXPECT_EQ(v[0].col, 5);
  EXPECT_EQ(v[0].width, 20u);
  EXPECT_EQ(v[0].height, 20u);
  EXPECT_EQ(v[0].source_x, 0u);
  EXPECT_EQ(v[0].source_y, 0u);
  EXPECT_EQ(v[0].source_width, 20u);
  EXPECT_EQ(v[0].source_height, 20u);
  EXPECT_EQ(v[1].row, 4);
  EXPECT_EQ(v[1].source_y, 20u);
}

TEST_F(PlaceholderTest, MissingMarksComeFromTheCellToTheLeft) {
  // "only row diacritics of the first column": a 2 row by 3 column placeholder.
  std::vector<PlaceholderCell> cells = {
      cell(0, 0, 42, 0, std::nullopt), cell(0, 1, 42, std::nullopt, std::nullopt),
      cell(0, 2, 42, std::nullopt, std::nullopt),
      cell(1, 0, 42, 1, std::nullopt), cell(1, 1, 42, std::nullopt, std::nullopt),
      cell(1, 2, 42, std::nullopt, std::nullopt),
  };
  auto v = placeholder_views(g, cells, 10, 20);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].width, 30u);
  EXPECT_EQ(v[0].source_width, 30u);
  EXPECT_EQ(v[1].source_y, 20u);
  // A different colour breaks the chain: the cell starts again at (0, 0).
  std::vector<PlaceholderCell> broken = {
      cell(0, 0, 42, 0, 3), cell(0, 1, 7, std::nullopt, std::nullopt),
  };
  auto b = placeholder_views(g, broken, 10, 20);
  ASSERT_EQ(b.size(), 1u);  // image 7 has no placement
  EXPECT_EQ(b[0].source_x, 30u);
}

TEST_F(PlaceholderTest, TopByteOfTheImageId) {
  // Image 33554474 = 42 + (2 << 24).
  std::string rgba(4, '\x01');
  g.handle("Ga=T,U=1,i=33554474,c=1,r=1,s=1,v=1,q=2;" + base::base64_encode(rgba), screen);
  std::vector<PlaceholderCell> cells = {
      cell(0, 0, 42, 0, 0, 2), cell(0, 1, 42, 0, 1),  // the second inherits the byte
  };
  auto v = placeholder_views(g, cells, 10, 20);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].image_id, 33554474u);
  EXPECT_EQ(v[0].width, 10u);  // the second cell lies outside a 1x1 placement
}

TEST_F(PlaceholderTest, AspectRatioIsKept) {
  // A 20 x 10 image in a 2 x 2 box of 10 x 20 cells (20 x 40): 20 x 10, centred at y 15.
  std::string rgba(20 * 10 * 4, '\x02');
  g.handle("Ga=T,U=1,i=5,c=2,r=2,s=20,v=10,q=2;" + base::base64_encode(rgba), screen);
  std::vector<PlaceholderCell> cells = {cell(0, 0, 5, 0, 0), cell(0, 1, 5, 0, 1),
                                        cell(1, 0, 5, 1, 0), cell(1, 1, 5, 1, 1)};
  auto v = placeholder_views(g, cells, 10, 20);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].offset_y, 15u);
  EXPECT_EQ(v[0].height, 5u);
  EXPECT_EQ(v[0].source_height, 5u);
  EXPECT_EQ(v[1].offset_y, 0u);
  EXPECT_EQ(v[1].height, 5u);
  EXPECT_EQ(v[1].source_y, 5u);
}

}  // namespace
}  // namespace vexa::vt
