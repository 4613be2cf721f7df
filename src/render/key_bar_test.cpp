// The touch key bar's layout: band size, key places, clipping, latches, paging and the sums of
// odd windows.
#include "render/key_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/appearance.h"
#include "render/chrome_cells.h"

namespace vexa::render {
namespace {

const UiPalette kPalette = build_ui_palette(AppearanceSettings::defaults(false), false);
// The expected sizes rest on cells 8 px wide: a five-cell label with two cells of padding takes 7
// x 8 = 56 px.
constexpr CellMetrics kCell{8, 16, 12, 4};

// value() throws when no layout comes back, so a width passed here must yield a bar. The height is
// fixed at 600, which puts the 46 px band of scale 1 at y 554.
KeyBarLayout bar(std::uint32_t width, float scroll = 0.0f, double scale = 1.0) {
  KeyBarInput in;
  in.area = {0, 0, width, 600};
  in.scroll = scroll;
  in.scale = scale;
  return touch_key_bar_layout(in, kPalette, kCell, 12.0f).value();
}

// Gives the first key of the kind, or null when there is none. The pointer reaches into
// layout.keys, so the layout must outlive it.
const KeyBarKey* key(const KeyBarLayout& layout, KeyBarKind kind) {
  for (const KeyBarKey& k : layout.keys) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

TEST(KeyBar, BandTakesTheBottomAndLeavesARow) {
  struct Case {
    std::uint32_t height;
    double scale;
    std::uint32_t band;
  };
  // A scale of 0.5 keeps the 46 px of scale 1, while 2.0 doubles it. A height of 30 gets a band of
  // 29, and a height of 1 gets none.
  for (const Case& c : {Case{600, 1.0, 46}, Case{600, 0.5, 46}, Case{600, 2.0, 92},
                        Case{30, 1.0, 29}, Case{1, 1.0, 0}}) {
    const PixelRect band = bottom_band_rect({10, 20, 300, c.height}, c.scale);
    EXPECT_EQ(band.height, c.band) << c.height << " at " << c.scale;
    EXPECT_EQ(band.y, c.band == 0 ? 20u : 20 + c.height - c.band);
  }
  KeyBarInput tiny;
  tiny.area = {0, 0, 300, 1};
  EXPECT_FALSE(touch_key_bar_layout(tiny, kPalette, kCell, 12.0f));
}

TEST(KeyBar, KeysSitInARowWhenTheyAllFit) {
  const KeyBarLayout layout = bar(1000, 300.0f);
  EXPECT_EQ(layout.scroll, 0.0f) << "nothing to scroll";
  EXPECT_EQ(key(layout, KeyBarKind::NextPage), nullptr);
  EXPECT_EQ(key(layout, KeyBarKind::PreviousPage), nullptr);
  ASSERT_EQ(layout.keys.size(), 14u);
  // The band starts at 600 - 46 = 554, and (46 - 38) / 2 = 4 px above the key give y 558.
  EXPECT_EQ(layout.keys[0].rect, (PixelRect{5, 558, 52, 38})) << "5 px margin, 38 px key, centred";
  EXPECT_EQ(layout.keys[1].rect.x, 61u) << "a 4 px gap";
  EXPECT_EQ(layout.keys[1].rect.width, 56u) << "\"Touch\" is 5 cells and 2 of padding";
  // The label is centred on the key: "Esc" is 24 px in a 52 px key.
  const OverlayContent& esc = layout.plates[3];
  EXPECT_EQ(row_text_from(esc.text_rows.at(0), 0), "Esc");
  EXPECT_EQ(esc.grid.x, esc.rect.x + 14);
}

// Plates are picked by index: 1 is the mode key, 6 is Ctrl and 7 is Alt.
TEST(KeyBar, LatchedKeysTakeTheAccentAndAMissingTerminalGreysTheModeKey) {
  KeyBarInput in;
  in.area = {0, 0, 1000, 600};
  in.ctrl = true;
  in.pointer_mode = 1;
  const KeyBarLayout on = touch_key_bar_layout(in, kPalette, kCell, 12.0f).value();
  EXPECT_EQ(on.plates[6].surface_color, kPalette.accent.rgba) << "Ctrl";
  EXPECT_EQ(on.plates[6].text_rows[0][0].color, kPalette.on_accent.color.packed);
  EXPECT_EQ(on.plates[7].surface_color, kPalette.surface_raised.color.rgba) << "Alt";
  EXPECT_EQ(row_text_from(on.plates[1].text_rows[0], 0), "Mouse");
  EXPECT_EQ(on.plates[1].surface_color, kPalette.accent.rgba);

  // Transparent keys lose their plates, but a latched key's label needs its own.
  in.transparent_keys = true;
  const KeyBarLayout bare = touch_key_bar_layout(in, kPalette, kCell, 12.0f).value();
  EXPECT_EQ(bare.plates[6].surface_color, kPalette.accent.rgba) << "Ctrl";
  EXPECT_EQ(bare.plates[7].surface_color.value().a, 0.0f) << "Alt";
  in.transparent_keys = false;

  // The greyed mode key keeps its plate at index 1 but loses its entry in keys, so 14 keys become
  // 13 and the two lists no longer share indexes.
  in.pointer_mode = 2;
  const KeyBarLayout off = touch_key_bar_layout(in, kPalette, kCell, 12.0f).value();
  EXPECT_EQ(row_text_from(off.plates[1].text_rows[0], 0), "Touch");
  EXPECT_EQ(off.plates[1].text_rows[0][0].color, kPalette.text_muted.color.packed);
  EXPECT_EQ(key(off, KeyBarKind::PointerMode), nullptr) << "it cannot be pressed";
  EXPECT_EQ(off.keys.size(), 13u);
}

TEST(KeyBar, ANarrowRowScrollsAndPagesThroughItsStops) {
  // Margins of 5 px leave 310, and two arrow places of 28 px leave 254, so the strip runs from x
  // 33 to 287. The back arrow's place is kept even while it is not shown.
  const KeyBarLayout first = bar(320);
  ASSERT_NE(key(first, KeyBarKind::NextPage), nullptr);
  EXPECT_EQ(key(first, KeyBarKind::PreviousPage), nullptr) << "only the forward arrow at 0";
  EXPECT_EQ(key(first, KeyBarKind::NextPage)->rect.x, 5u + 310u - 28u);
  EXPECT_EQ(first.visible_width, 254u);
  // A key half in the strip is hit and drawn only in its visible part.
  const KeyBarKey* tab = key(first, KeyBarKind::Tab);
  ASSERT_NE(tab, nullptr);
  // Tab starts 228 px into the strip, at 33 + 228 = 261, and the strip's end at 287 leaves 26 of
  // its 52 px.
  EXPECT_EQ(tab->rect, (PixelRect{261, 558, 26, 38}));
  const OverlayContent& tab_plate = first.plates[4];
  // The "b" would start at 275 + 16 = 291, past the strip's end at 287.
  EXPECT_EQ(row_text_from(tab_plate.text_rows.at(0), 0), "Ta") << "the cut glyph is dropped";
  EXPECT_EQ(tab_plate.grid.x, 275u) << "the label keeps its centred place";
  EXPECT_EQ(key(first, KeyBarKind::Paste), nullptr) << "wholly outside";

  const std::optional<float> next = key_bar_page_scroll(first, true);
  ASSERT_TRUE(next);
  // Tab's start at 228 is within 254; the next key starts at 228 + 52 + 4 = 284, too far.
  EXPECT_EQ(*next, 228.0f) << "the furthest key start within one visible width";
  const KeyBarLayout second = bar(320, *next);
  EXPECT_NE(key(second, KeyBarKind::PreviousPage), nullptr);
  EXPECT_EQ(key_bar_page_scroll(second, false), 0.0f);
  EXPECT_EQ(key(second, KeyBarKind::Tab)->rect.x, 33u) << "Tab starts the strip";

  const KeyBarLayout last = bar(320, 1e9f);
  EXPECT_EQ(last.scroll, last.max_scroll);
  EXPECT_EQ(last.max_scroll, 792.0f - 254.0f);
  EXPECT_EQ(key(last, KeyBarKind::NextPage), nullptr);
  EXPECT_FALSE(key_bar_page_scroll(last, true)) << "paging at the end does nothing";
}

// Odd windows never wrap a width: every rectangle stays inside the area.
TEST(KeyBar, SumsSaturateInOddWindows) {
  struct Case {
    std::uint32_t width;
    double scale;
    float scroll;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Widths 3 and 9 are smaller than the two 5 px margins together, so a plain unsigned subtraction
  // would wrap to a huge width.
  for (const Case& c : {Case{3, 1.0, 0}, Case{9, 1.0, 50}, Case{60, 4.0, 500 * 60.0f},
                        Case{320, 0.5, nan}, Case{320, 1.0, -inf}, Case{320, 1.0, inf},
                        Case{5000, std::numeric_limits<double>::quiet_NaN(), 0}}) {
    const KeyBarLayout layout = bar(c.width, c.scroll, c.scale);
    EXPECT_TRUE(std::isfinite(layout.scroll)) << c.width;
    for (const KeyBarKey& k : layout.keys) {
      // The sum is taken in 64 bits, so one that wraps in 32 bits cannot pass as small.
      EXPECT_LE(std::uint64_t{k.rect.x} + k.rect.width, c.width) << c.width;
      EXPECT_GT(k.rect.width, 0u);
    }
  }
}

TEST(KeyBar, KeyUnderAPoint) {
  const KeyBarLayout layout = bar(1000);
  EXPECT_EQ(key_bar_key_at(layout, 10, 570, 0), KeyBarKind::Keyboard);
  EXPECT_EQ(key_bar_key_at(layout, 58, 570, 0), std::nullopt) << "the gap";
  // The key ends at 558 + 38 = 596, so y 597 needs the 44 px target to count as a hit.
  EXPECT_EQ(key_bar_key_at(layout, 10, 597, 0), std::nullopt) << "below the key";
  EXPECT_EQ(key_bar_key_at(layout, 10, 597, 44), KeyBarKind::Keyboard) << "grown for a finger";
}

}  // namespace
}  // namespace vexa::render
