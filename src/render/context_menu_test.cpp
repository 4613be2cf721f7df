// The context menu's size, its rows on half rows, where it opens, and what lies under a point.
#include "render/context_menu.h"

#include <gtest/gtest.h>

namespace vexa::render {
namespace {

const CellMetrics kCell{10, 16, 12, 4};

UiPalette palette() { return build_ui_palette(AppearanceSettings::defaults(true), true); }

ContextMenuModel rows(std::vector<MenuRowView> r) { return {std::move(r), std::nullopt, std::nullopt, false}; }

TEST(ContextMenu, WidthFollowsTheWidestRowAndTheWindow) {
  const ContextMenuModel wide = rows({{std::string(30, 'x'), std::nullopt, 1, false}});
  EXPECT_EQ(draw_context_menu(wide, palette(), {0, 0, 0, 0}, {0, 0, 1000, 800}, 16, kCell).rect.width,
            320u);
  EXPECT_EQ(draw_context_menu(wide, palette(), {0, 0, 0, 0}, {0, 0, 120, 800}, 16, kCell).rect.width,
            100u)
      << "only 10 columns fit";
  const ContextMenuModel small = rows({{"short", std::nullopt, 1, false}});
  EXPECT_EQ(draw_context_menu(small, palette(), {0, 0, 0, 0}, {0, 0, 1000, 800}, 16, kCell).rect.width,
            160u);
}

// Disabled rows keep their index but get no target; headings none either; separators take half
// a row, and one asked for on the first row is ignored.
TEST(ContextMenu, RowsSitOnHalfRows) {
  const ContextMenu menu = draw_context_menu(
      rows({{"A", std::nullopt, 1, true},
            {"B", std::nullopt, 0, false},
            {"C", std::nullopt, 1, true},
            {"Heading", std::nullopt, 2, false}}),
      palette(), {100, 100, 0, 0}, {0, 0, 1000, 800}, 16, kCell);
  ASSERT_EQ(menu.view.items.size(), 2u);
  EXPECT_EQ(menu.view.items[0].id, 0u);
  EXPECT_EQ(menu.view.items[1].id, 2u);
  EXPECT_EQ(menu.view.items[1].rect.y - menu.view.items[0].rect.y, 8u * 5u)
      << "A at half row 0, B at 2, a separator at 4, C at 5";
  const PixelRect a = menu.view.items[0].rect;
  EXPECT_EQ(menu.item_at(a.x + 5.0f, a.y + 5.0f, 0), 0u);
  EXPECT_FALSE(menu.item_at(a.x + 5.0f, a.y + 20.0f, 0)) << "the disabled row is no target";
}

// Near the bottom it opens above its anchor; a menu taller than the room scrolls.
TEST(ContextMenu, OpensAboveNearTheBottomAndScrollsWhenTall) {
  const ContextMenuModel one = rows({{"A", std::nullopt, 1, false}, {"B", std::nullopt, 1, false}});
  const ContextMenu above = draw_context_menu(one, palette(), {100, 760, 0, 0}, {0, 0, 1000, 800}, 16, kCell);
  EXPECT_LT(above.rect.y + above.rect.height, 761u);
  std::vector<MenuRowView> many;
  for (int i = 0; i < 200; ++i) many.push_back({"Entry " + std::to_string(i), std::nullopt, 1, false});
  const ContextMenu tall = draw_context_menu(rows(std::move(many)), palette(), {100, 100, 0, 0},
                                             {0, 0, 1000, 800}, 16, kCell);
  EXPECT_LE(tall.rect.y + tall.rect.height, 800u);
  EXPECT_GT(tall.view.max_scroll, 0.0f);
  const PixelRect last = tall.view.items.back().rect;
  EXPECT_EQ(tall.item_at(last.x + 1.0f, tall.view.viewport.y + 1.0f,
                         static_cast<float>(last.y - tall.view.viewport.y)),
            199u);
}

}  // namespace
}  // namespace vexa::render
