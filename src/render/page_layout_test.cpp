// The page's hit test and lookups, and the layout draw_page gives them: columns, card widths,
// folded footer buttons, the rows of the header blocks, and windows of long lists.
#include "render/page_layout.h"

#include <gtest/gtest.h>

#include "render/page_model.h"
#include "render/page_preview.h"

namespace vexa::render {
namespace {

HitRect hit(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint64_t id) {
  return {{x, y, w, h}, id};
}

template <class T>
bool is(const std::optional<PageHit>& h) {
  return h && std::holds_alternative<T>(h->value);
}

// Exact hits first; with a touch target the grown rectangle whose centre is nearest wins, ties
// keeping the earlier one.
TEST(PageLayoutHitTest, ExactThenNearestGrownTarget) {
  PageLayout layout;
  layout.buttons = {hit(100, 100, 20, 20, 0), hit(124, 100, 20, 20, 1)};
  EXPECT_FALSE(layout.hit_test(98, 110, 0, 0, 0)) << "exact only without a target";
  const auto left = layout.hit_test(98, 110, 44, 0, 0);
  ASSERT_TRUE(is<PageHit::Button>(left));
  EXPECT_EQ(std::get<PageHit::Button>(left->value).id, 0u);
  const auto gap = layout.hit_test(123, 110, 44, 0, 0);
  ASSERT_TRUE(is<PageHit::Button>(gap));
  EXPECT_EQ(std::get<PageHit::Button>(gap->value).id, 1u) << "1 pixel from the right button";
  const auto middle = layout.hit_test(122, 110, 44, 0, 0);
  EXPECT_EQ(std::get<PageHit::Button>(middle->value).id, 0u) << "equal distance: the earlier";
}

// The fixed elements come before the scrolled body; the tab strip's band ends the search.
TEST(PageLayoutHitTest, FixedElementsComeFirstAndTheTabStripEndsTheSearch) {
  PageLayout layout;
  layout.body.viewport = {0, 0, 400, 400};
  layout.list_rows = {hit(0, 0, 400, 40, 0), hit(0, 40, 400, 40, 1), hit(0, 80, 400, 40, 2)};
  layout.buttons = {hit(0, 350, 100, 30, 0)};
  TabStripView strip;
  strip.rect = {0, 200, 400, 20};
  strip.tabs = {hit(0, 200, 60, 20, 0)};
  layout.tab_strip = strip;
  EXPECT_TRUE(is<PageHit::Button>(layout.hit_test(10, 360, 0, 0, 0)));
  EXPECT_FALSE(layout.hit_test(300, 210, 0, 0, 0)) << "inside the strip but on no tab";
  EXPECT_TRUE(is<PageHit::Tab>(layout.hit_test(10, 210, 0, 0, 0)));
  const auto row = layout.hit_test(10, 10, 0, 50.0f, 0);
  ASSERT_TRUE(is<PageHit::Row>(row));
  EXPECT_EQ(std::get<PageHit::Row>(row->value).row, 1u) << "rows move with the scroll";
  EXPECT_FALSE(layout.hit_test(10, 500, 0, 0, 0)) << "outside the body";
}

// A row's menu button is inside its row: a press on it is the button's, scrolled with the body;
// the rest of the row is the row's.
TEST(PageLayoutHitTest, ARowsMenuButtonIsHitBeforeItsRow) {
  PageLayout layout;
  layout.body.viewport = {0, 0, 400, 400};
  layout.list_rows = {hit(0, 0, 400, 40, 0), hit(0, 40, 400, 40, 1)};
  layout.row_menus = {hit(380, 0, 20, 40, 0), hit(380, 40, 20, 40, 1)};
  const auto menu = layout.hit_test(390, 10, 0, 40.0f, 0);
  ASSERT_TRUE(is<PageHit::RowMenu>(menu));
  EXPECT_EQ(std::get<PageHit::RowMenu>(menu->value).row, 1u);
  const auto row = layout.hit_test(370, 10, 0, 40.0f, 0);
  ASSERT_TRUE(is<PageHit::Row>(row));
  EXPECT_EQ(std::get<PageHit::Row>(row->value).row, 1u);
}

TEST(PageLayoutLookups, ScrolledRectanglesControlsAndCells) {
  PageLayout layout;
  layout.cell_width = 10;
  layout.list_rows = {hit(0, 100, 400, 40, 4)};
  EXPECT_EQ(layout.rect_a(4, 300.0f)->y, 0u) << "a row above the top stops at 0";
  EXPECT_EQ(layout.rect_a(4, 30.0f)->y, 70u);
  EXPECT_FALSE(layout.rect_a(5, 0));
  layout.fields = {hit(0, 0, 30, 20, 1), hit(0, 40, 100, 20, 2)};
  layout.text_inputs = {hit(0, 40, 100, 20, 2)};
  EXPECT_EQ(layout.control_extent(1, 0)->text_columns, 1u) << "a 3-cell control";
  EXPECT_EQ(layout.control_extent(2, 0)->text_columns, 5u) << "10 cells less 3 less 2";
  EXPECT_EQ(layout.control_extent(2, 44)->caret_column, 3u);
  layout.text_view = {0, 0, 0.0f, {0, 0, 100, 100}, 1};
  const auto cell = layout.cell_at(15, 5, 0, true);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->column, 2u) << "the right half of a character gives the boundary after it";
  EXPECT_EQ(cell->row, 5u) << "a row height of 0 divides by 1";
  EXPECT_FALSE(layout.cell_at(200, 5, 0, true));
}

TEST(PageDraw, ColumnsCardWidthsAndHeaderRows) {
  EXPECT_EQ(page_column_count({0, 0, 1000, 500}, 10, false, 0, false), 72u);
  EXPECT_EQ(page_column_count({0, 0, 1000, 500}, 10, true, 15, false), 97u);
  EXPECT_EQ(page_column_count({0, 0, 30, 500}, 10, false, 0, false), 1u);
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  PageModel model;
  model.title = "Ten cells.";
  PageLayout plain = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
  EXPECT_EQ(plain.columns, 36u) << "a title alone gives the smallest card";
  model.field_count = 2;
  EXPECT_EQ(draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {}).columns, 48u);
  model.field_count = 0;
  // No subtitle and no banner: the tabs on row 2, the body from row 4.
  model.tabs = {"One", "Two"};
  const PageLayout tabs = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
  ASSERT_TRUE(tabs.tab_strip);
  EXPECT_EQ(tabs.body.viewport.y - tabs.tab_strip->rect.y, 2u * 20u);
}

TEST(PageDraw, FooterButtonsFoldBehindMore) {
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  PageModel model;
  model.title = "Buttons";
  model.buttons = {{std::string(14, 'A'), std::nullopt, true, false, false},
                   {std::string(14, 'B'), std::nullopt, false, true, false},
                   {std::string(14, 'C'), std::nullopt, false, true, false}};
  // 36 columns hold two of these and "More".
  const PageLayout two = draw_page(model, palette, {0, 0, 400 + 40, 800}, 1.0f, cell, 16.0f, {});
  EXPECT_TRUE(two.buttons_folded);
  EXPECT_EQ(two.buttons_kept, 2u);
  EXPECT_EQ(two.buttons.size(), 3u);
  model.buttons.resize(1);
  model.buttons[0].label = std::string(60, 'A');
  const PageLayout one = draw_page(model, palette, {0, 0, 400 + 40, 800}, 1.0f, cell, 16.0f, {});
  EXPECT_FALSE(one.buttons_folded) << "a single button is never folded";
}

// A card drawn with the size it had before keeps it, its buttons where that card had them; the
// size it keeps never takes it past the window that has since shrunk.
TEST(PageDraw, ACardKeepsTheSizeItHadWithinTheWindow) {
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  PageModel model;
  model.title = "Files";
  const std::string large_description =
      std::string(40, 'd') + "\n" + std::string(40, 'd') + "\n" + std::string(40, 'd');
  model.description = large_description;
  model.buttons = {{"Paste", std::nullopt, true, false, false}, {"Next", std::nullopt, false, false, false}};
  const PixelRect window{0, 0, 1000, 800};
  const PageLayout large = draw_page(model, palette, window, 1.0f, cell, 16.0f, {});
  model.description = "d";
  EXPECT_NE(draw_page(model, palette, window, 1.0f, cell, 16.0f, {}).card, large.card);
  model.least_columns = large.columns;
  model.least_rows = large.rows;
  const PageLayout kept = draw_page(model, palette, window, 1.0f, cell, 16.0f, {});
  EXPECT_EQ(kept.card, large.card);
  EXPECT_EQ(kept.buttons, large.buttons);

  // Grown again from the small card, the card keeps its bottom and left edges.
  model.kept_card = draw_page(model, palette, window, 1.0f, cell, 16.0f, {}).card;
  model.least_rows = 0;
  const PageLayout small_card = draw_page(model, palette, window, 1.0f, cell, 16.0f, {});
  model.kept_card = small_card.card;
  model.description = large_description;
  model.least_rows = small_card.rows;
  const PageLayout grown = draw_page(model, palette, window, 1.0f, cell, 16.0f, {});
  EXPECT_GT(grown.card.height, small_card.card.height);
  EXPECT_EQ(grown.card.y + grown.card.height, small_card.card.y + small_card.card.height);
  EXPECT_EQ(grown.card.x, small_card.card.x);
  EXPECT_EQ(grown.buttons.back().rect.y, small_card.buttons.back().rect.y);

  // A card kept from a larger window stays inside the smaller one.
  const PixelRect small{0, 0, 300, 200};
  model.kept_card = grown.card;
  model.description = "d";
  model.least_rows = large.rows;
  const PageLayout inside = draw_page(model, palette, small, 1.0f, cell, 16.0f, {});
  ASSERT_FALSE(inside.buttons.empty());
  for (const HitRect& b : inside.buttons) {
    EXPECT_LE(b.rect.x + b.rect.width, inside.card.x + inside.card.width);
    EXPECT_LE(b.rect.y + b.rect.height, inside.card.y + inside.card.height);
  }
  EXPECT_LE(inside.card.height, small.height);
  EXPECT_LE(inside.card.y + inside.card.height, small.height);
}

// A long list is handed over as a window of its rows: the rows outside it are not drawn, and
// the body still scrolls over all of them.
TEST(PageDraw, AWindowOfALongListIsDrawn) {
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  std::vector<std::string> titles;
  for (int i = 0; i < 8; ++i) titles.push_back("Row " + std::to_string(5000 + i));
  PageModel model;
  model.title = "Long";
  for (const std::string& t : titles) model.list_rows.push_back({t, "detail", std::nullopt, false});
  model.list_first = 5000;
  model.list_total = 100'000;
  const PageLayout layout = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
  ASSERT_EQ(layout.list_rows.size(), 8u);
  EXPECT_EQ(layout.list_rows.front().id, 5000u);
  ASSERT_TRUE(layout.content);
  EXPECT_EQ(layout.content->text_rows.size(), 16u);
  EXPECT_GT(layout.body.max_scroll, 1'000'000.0f);
  EXPECT_EQ(layout.columns, 72u) << "a list too long to measure takes every column";
}

// A file list in a window keeps its card while its rows come and go: the folder that is still
// being listed, then short and long rows, one under the other.
TEST(PageDraw, AFileListKeepsItsCardAsItsRowsLoad) {
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  PageModel model;
  model.title = "box";
  model.wide_list = true;
  model.list_style = true;
  model.empty_message = "Listing the folder";
  const PixelRect card = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {}).card;
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i)
    names.push_back(std::string(static_cast<std::size_t>(4 + i * 3), 'n'));
  for (const std::size_t shown : {std::size_t{1}, std::size_t{3}, std::size_t{30}}) {
    model.list_rows.clear();
    for (std::size_t i = 0; i < shown; ++i)
      model.list_rows.push_back({names[i], "12 kB", std::nullopt, true});
    model.list_total = shown;
    const PixelRect now = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {}).card;
    EXPECT_EQ(now, card) << shown << " rows";
  }
}

// A form keeps the line of its message: a check message that comes leaves the fields where
// they were.
TEST(PageDraw, AFormsMessageTakesTheLineKeptForIt) {
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  PageModel model;
  model.title = "Server";
  model.field_count = 2;
  for (const bool pane : {false, true}) {
    model.pixel_padding = pane;
    model.padding_px = pane ? 15 : 0;
    model.banner.reset();
    const PageLayout quiet = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
    model.banner = PageBanner{"A server needs a name", true, false};
    const PageLayout told = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
    EXPECT_EQ(told.body.viewport, quiet.body.viewport) << pane;
    EXPECT_EQ(told.card, quiet.card) << pane;
  }
}

// The preview takes a few rows above the body: a picture scaled to them and the content width,
// never enlarged; the placeholder where none can be drawn, a picture with a side of 0 included.
TEST(PagePreview, PicturesFitTheirRowsOrTheirPlaceholderStandsIn) {
  const struct {
    std::uint32_t w, h;
    bool placeholder;
    std::uint32_t available;
    std::optional<PixelRect> picture;
    std::uint32_t rows;
  } cases[] = {
      // 8 rows of 20 px and 600 px of content: scaled by 0.32, centred, a third of a cell down.
      {1000, 500, false, 30, PixelRect{140, 6, 320, 160}, 9},
      {50, 40, false, 30, PixelRect{275, 6, 50, 40}, 3},                // never enlarged
      {1000, 500, true, 30, PixelRect{140, 6, 320, 160}, 9},            // centred in the rows
      {1000, 500, false, 12, PixelRect{220, 6, 160, 80}, 5},            // a third of 12 rows
      {1000, 500, false, 2, PixelRect{280, 6, 40, 20}, 2},              // one row
      {0, 500, true, 30, std::nullopt, 9},                              // no width: placeholder
      {100'000, 1, true, 30, std::nullopt, 9},                          // scales to nothing
      {0, 0, false, 30, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const PreviewPlace place = place_preview(c.w, c.h, c.placeholder, 600, c.available, 20);
    EXPECT_EQ(place.picture, c.picture) << c.w << "x" << c.h << " in " << c.available;
    EXPECT_EQ(place.rows, c.rows) << c.w << "x" << c.h << " in " << c.available;
    if (c.placeholder) {
      EXPECT_EQ(place.placeholder_row, 4u);
    }
  }
}

TEST(PageDraw, APreviewPictureGoesIntoTheFixedLayerAboveTheBody) {
  const CellMetrics cell{10, 20, 15, 5};
  const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  PageModel model;
  model.title = "Send photo.png to";
  model.list_rows.push_back({"box", "SSH", std::nullopt, false});
  model.list_total = 1;
  model.preview_placeholder = "No preview";
  const PageLayout without = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
  ASSERT_TRUE(without.fixed);
  EXPECT_FALSE(without.fixed->image);

  auto picture = std::make_shared<terminal::RgbaImage>();
  picture->width = 1000;
  picture->height = 500;
  picture->pixels.assign(1000u * 500u * 4u, 0x80);
  model.preview_image = picture;
  const PageLayout with = draw_page(model, palette, {0, 0, 1200, 800}, 1.0f, cell, 16.0f, {});
  ASSERT_TRUE(with.fixed && with.fixed->image);
  const PixelRect& at = with.fixed->image->rect;
  EXPECT_EQ(at.height, 160u);
  EXPECT_EQ(at.width, 320u);
  EXPECT_LE(at.y + at.height, with.body.viewport.y) << "the picture stays above the body";
  EXPECT_EQ(with.body.viewport.y, without.body.viewport.y) << "the placeholder kept the same rows";
  // Framed in the accent colour one pixel outside.
  const bool framed = std::any_of(with.fixed->shapes.begin(), with.fixed->shapes.end(), [&](const OverlayShape& s) {
    return s.rect == PixelRect{at.x - 1, at.y - 1, at.width + 2, 1} && s.color == palette.accent.rgba;
  });
  EXPECT_TRUE(framed);
}

}  // namespace
}  // namespace vexa::render
