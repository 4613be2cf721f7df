// Tests for the resolved copy of a screen region: colours as the panes draw them, the region's
// edges, and that reading leaves the render state's changes in place.
#include "vt/resolved_cells.h"

#include <gtest/gtest.h>

#include "vt/render_state.h"
#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

using testing::TestTerminal;

ResolvedRegion read(const TestTerminal& t, std::uint32_t top, std::uint32_t rows, std::uint16_t left,
                    std::uint16_t cols) {
  ResolvedRegion out;
  read_resolved_region(t.term, {Row(top), RowCount(rows), Col(left), ColCount(cols)}, out);
  return out;
}

TEST(ResolvedCells, ColoursAreResolvedAsThePanesDrawThem) {
  const Colors c = default_colors();
  struct Case {
    const char* name;
    std::string input;
    Rgb fg;
    Rgb bg;
    bool own_background;
  };
  const std::vector<Case> cases = {
      {"palette", "\x1b[31;44mA", c.palette[1], c.palette[4], true},
      {"defaults", "A", c.foreground, c.background, false},
      {"inverse of the defaults", "\x1b[7mA", c.background, c.foreground, true},
      {"inverse of palette colours", "\x1b[7;31;44mA", c.palette[4], c.palette[1], true},
      {"bold brightens the base colours", "\x1b[1;31mA", c.palette[9], c.background, false},
      {"bold keeps the cube", "\x1b[1;38;5;100mA", c.palette[100], c.background, false},
      {"direct colour", "\x1b[38;2;1;2;3;48;2;4;5;6mA", {1, 2, 3}, {4, 5, 6}, true},
      {"reverse video swaps the defaults", "\x1b[?5hA", c.background, c.foreground, false},
      {"an OSC default background", "\x1b]11;#102030\x07" "A", c.foreground, {0x10, 0x20, 0x30}, false},
  };
  for (const Case& k : cases) {
    TestTerminal t(10, 3);
    t.feed(k.input);
    const ResolvedRegion region = read(t, 0, 1, 0, 10);
    ASSERT_EQ(region.rows.size(), 1u) << k.name;
    ASSERT_EQ(region.rows[0].cells.size(), 1u) << k.name;
    const ResolvedCell& cell = region.rows[0].cells[0];
    EXPECT_EQ(cell.cp, U'A') << k.name;
    EXPECT_EQ(cell.fg, k.fg) << k.name;
    EXPECT_EQ(cell.bg, k.bg) << k.name;
    EXPECT_EQ(cell.own_background, k.own_background) << k.name;
    if (!k.own_background) {
      EXPECT_EQ(region.background, k.bg) << k.name;
    }
  }
}

TEST(ResolvedCells, ListsWhatIsDrawnWithinTheRegion) {
  TestTerminal t(12, 4);
  // A coloured blank, a concealed letter, an underlined blank, a wide character, then "xyz".
  t.feed("\x1b[41m \x1b[0m\x1b[8mQ\x1b[0m\x1b[4m \x1b[0m\xe4\xb8\x80xyz\r\nsecond");
  const ResolvedRegion all = read(t, 0, 10, 0, 12);
  ASSERT_EQ(all.rows.size(), 4u);  // the screen's rows, not more
  const std::vector<ResolvedCell>& cells = all.rows[0].cells;
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0].cp, 0u);
  EXPECT_TRUE(cells[0].own_background);
  EXPECT_EQ(cells[1].cp, 0u);  // the concealed letter is not listed; the underlined blank is
  EXPECT_EQ(cells[1].column, 2u);
  EXPECT_EQ(cells[1].underline, Underline::single);
  EXPECT_EQ(cells[2].cp, U'\u4e00');
  EXPECT_EQ(cells[2].width, 2u);
  EXPECT_EQ(cells[3].column, 5u);  // the wide character's right half is not listed
  EXPECT_EQ(all.rows[1].cells.size(), 6u);
  EXPECT_TRUE(all.rows[2].cells.empty());

  // Columns 5 and 6 of the second row: its "d" alone.
  const ResolvedRegion part = read(t, 1, 1, 5, 2);
  ASSERT_EQ(part.rows.size(), 1u);
  ASSERT_EQ(part.rows[0].cells.size(), 1u);
  EXPECT_EQ(part.rows[0].cells[0].cp, U'd');
  EXPECT_EQ(part.rows[0].cells[0].column, 0u);
  EXPECT_EQ(part.rows[0].y, 0u);
}

TEST(ResolvedCells, EqualCopiesCompareEqualAndOneColourMakesThemDiffer) {
  TestTerminal t(10, 2);
  t.feed("\x1b[32mab");
  const ResolvedRegion before = read(t, 0, 2, 0, 10);
  EXPECT_EQ(before, read(t, 0, 2, 0, 10));
  t.feed("\x1b[1;1H\x1b[33ma");
  EXPECT_NE(before, read(t, 0, 2, 0, 10));
  EXPECT_EQ(ResolvedRegion{}, ResolvedRegion{});
}

TEST(ResolvedCells, ReadingLeavesTheRenderStateItsChanges) {
  TestTerminal t(10, 3);
  RenderState state;
  state.update(t.term);
  t.feed("\x1b[2;1Hchanged");
  ResolvedRegion region;
  read_resolved_region(t.term, {Row(0), RowCount(3), Col(0), ColCount(10)}, region);
  EXPECT_EQ(state.update(t.term), DirtyLevel::partial);
  ASSERT_EQ(state.rows().size(), 1u);
  EXPECT_EQ(state.rows()[0], Row(1));
}

}  // namespace
}  // namespace vexa::vt
