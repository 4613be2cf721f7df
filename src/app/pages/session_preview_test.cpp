// Previews of pages as lines, and the columns a card shows of a preview wider than itself.
#include "app/pages/session_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/page.h"
#include "render/appearance.h"

namespace vexa::app {
namespace {

std::string row_text(const render::CellRow& row) {
  std::string text;
  for (const render::OverlayCell& cell : row) text += cell.text;
  return text;
}

class ListPage final : public Page {
 public:
  explicit ListPage(std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i) {
      items_.push_back({"host" + std::to_string(i), "10.0.0." + std::to_string(i), std::nullopt});
    }
  }
  std::string title() const override { return "Servers"; }
  std::optional<std::string> subtitle() const override { return "many hosts"; }
  std::vector<ListItem> list_items() const override { return items_; }

  std::vector<ListItem> items_;
};

TEST(PagePreview, TitleSubtitleAndRowsUpToTwentyFourLines) {
  const render::UiPalette palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
  const SessionPreview preview = page_preview(ListPage(40), {1, 2, 3}, palette);
  const auto* lines = std::get_if<PreviewLines>(&preview.content);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->rows.size(), kPageLines);
  EXPECT_EQ(lines->background, (vt::Rgb{1, 2, 3}));
  EXPECT_EQ(row_text(lines->rows[0]), "Servers");
  EXPECT_EQ(lines->rows[0].front().style, render::kCellBold);
  EXPECT_EQ(row_text(lines->rows[1]), "many hosts");
  EXPECT_EQ(lines->rows[1].front().color, palette.text_muted.color.packed);
  // "host10" then its detail two columns on: the widest line.
  const render::CellRow& tenth = lines->rows[12];
  EXPECT_EQ(row_text(tenth), "host1010.0.0.10");
  EXPECT_EQ(tenth[6].column, 8u);
  EXPECT_EQ(preview.width, 17u);
}

TEST(PreviewColumns, StepsOfFourStayBetweenZeroAndThePreviewsEnd) {
  struct Case {
    std::uint16_t column;
    bool right;
    std::uint32_t width;
    std::uint32_t shown;
    std::uint16_t want;
  };
  for (const Case& c : {
           Case{0, false, 200, 60, 0},
           Case{3, false, 200, 60, 0},
           Case{10, false, 200, 60, 6},
           Case{0, true, 200, 60, 4},
           Case{139, true, 200, 60, 141},  // the end: width - shown + 1
           Case{141, true, 200, 60, 141},
           Case{0, true, 60, 60, 0},   // fits
           Case{0, true, 80, 1, 0},    // one column shown
           Case{0, true, 0, 60, 0},    // a picture or a text
       }) {
    EXPECT_EQ(stepped_preview_column(c.column, c.right, c.width, c.shown), c.want)
        << c.column << (c.right ? " right" : " left") << " of " << c.width << " showing " << c.shown;
  }
}

// From a column on, the card shows what fits from there, moved to its left edge; a wide
// character across the right edge is left out.
TEST(PreviewColumns, ACardShowsThePageFromItsFirstColumn) {
  const render::UiPalette palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
  SessionPreview preview;
  PreviewLines lines;
  render::CellRow row = render::shape_cells("abcdefghij", 0xFFFFFFFF);
  render::place_cells(row, render::shape_cells("\xE7\x95\x8C", 0xFFFFFFFF), 27);  // a wide character at 27
  render::place_cells(row, render::shape_cells("z", 0xFFFFFFFF), 40);
  lines.rows.push_back(std::move(row));
  preview.content = std::move(lines);
  preview.width = 41;
  const render::CellMetrics cell{8, 16, 12, 4};
  const render::PixelRect room{0, 0, 22 * 8, 4 * 16};  // 20 columns
  ASSERT_EQ(preview_card_columns(cell, room), 20u);
  const auto card = session_preview_card(preview, palette, cell, 12.0f, room, 8);
  ASSERT_TRUE(card.has_value());
  ASSERT_EQ(card->text_rows.size(), 1u);
  EXPECT_EQ(row_text(card->text_rows[0]), "ij");
  EXPECT_EQ(card->text_rows[0][0].column, 0u);
  const auto further = session_preview_card(preview, palette, cell, 12.0f, room, 21);
  ASSERT_TRUE(further.has_value());
  EXPECT_EQ(row_text(further->text_rows[0]), "\xE7\x95\x8C" "z");
  EXPECT_EQ(further->text_rows[0][1].column, 19u);
}

}  // namespace
}  // namespace vexa::app
