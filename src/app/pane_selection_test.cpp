/*
 * Drives the pane selection and scrolling functions against a real 10 x 4 terminal, then checks
 * both the terminal's own selection and the state kept beside it. Text goes in through feed, each
 * call under test gets a fresh target() over the same pane, and the accumulated dirty bits are
 * taken and reset between steps. The remaining tests need no session state: they check
 * pixel-to-cell arithmetic on a hand-filled grid and hyperlink lookup by cell.
 */
#include "app/model/pane_selection.h"

#include <gtest/gtest.h>

#include <string_view>

#include "app/testing/terminal_sessions.h"
#include "terminal/terminal.h"

namespace vexa::app {
namespace {

using testing::screen_point;


// The dirty bit expected whenever a selection is set or cleared; a call that returns false must
// leave it unset.
constexpr std::uint32_t kSelection = 0x08;

// A terminal of 10 x 4 cells with its session's selection state.
struct Pane {
  std::unique_ptr<terminal::Terminal> terminal =
      std::move(*terminal::Terminal::create(base::ColCount(10), base::RowCount(4),
                                            terminal::TerminalColors{}));
  PaneSelection selection;
  std::uint32_t dirty = 0;

  // The target refers to the pane's own selection and dirty fields, so changes made by a call show
  // up in them afterwards. The 10 and 4 repeat the terminal's size above and must change with it.
  SelectionTarget target() { return {*terminal, selection, dirty, 10, 4}; }
  void feed(std::string_view text) {
    terminal->feed({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  // A failed read becomes a text no test expects, so it shows up as a mismatch rather than as an
  // empty selection.
  std::string text() { return terminal->selection_text().value_or("<error>"); }
  // Reading resets the bits, so each check covers only the calls made since the previous one.
  std::uint32_t take_dirty() { return std::exchange(dirty, 0); }
};

TEST(PaneSelection, UnchangedSelectionsCostNothing) {
  Pane pane;
  pane.feed("hello world\r\nsecond");
  // Both ends are inclusive cells and are given backwards here: columns 4 to 0 still yield the
  // five letters of "hello".
  const SelectionEnds ends{screen_point(0, 4), screen_point(0, 0)};
  EXPECT_TRUE(set_terminal_selection(pane.target(), ends));
  EXPECT_EQ(pane.take_dirty(), kSelection);
  EXPECT_EQ(pane.text(), "hello");
  // The points are kept as given; the engine gets them in reading order.
  EXPECT_EQ(pane.selection.engine_copy, ends);
  EXPECT_FALSE(set_terminal_selection(pane.target(), ends));
  EXPECT_EQ(pane.take_dirty(), 0u);

  EXPECT_TRUE(set_terminal_selection(pane.target(), std::nullopt));
  EXPECT_EQ(pane.take_dirty(), kSelection);
  EXPECT_FALSE(pane.terminal->selection());
  EXPECT_FALSE(set_terminal_selection(pane.target(), std::nullopt));
  EXPECT_FALSE(clear_terminal_selection(pane.target(), true));
  EXPECT_EQ(pane.take_dirty(), 0u);
}

TEST(PaneSelection, KeyboardRangesAreHalfOpen) {
  Pane pane;
  // No line breaks are fed, so the 26 letters wrap at column 10 into rows of 10, 10 and 6.
  pane.feed("abcdefghij" "klmnopqrst" "uvwxyz");
  struct Case {
    const char* what;
    KeyboardSelectionRange range;
    std::optional<SelectionEnds> cells;
  };
  // Ranges read start row, start column, end row, end column, with the end cell left out.
  // Converting to inclusive cells steps the end back by one, so {0, 5, 1, 0} ends at row 0, column
  // 9. A start at column 10 moves on to column 0 of the next row, or selects nothing if there is
  // no next row.
  const Case cases[] = {
      {"one cell", {0, 2, 0, 3}, SelectionEnds{screen_point(0, 2), screen_point(0, 2)}},
      {"backwards", {1, 3, 0, 8}, SelectionEnds{screen_point(0, 8), screen_point(1, 2)}},
      {"ends at a row start", {0, 5, 1, 0}, SelectionEnds{screen_point(0, 5), screen_point(0, 9)}},
      {"starts past the last column", {0, 10, 1, 2},
       SelectionEnds{screen_point(1, 0), screen_point(1, 1)}},
      {"empty", {1, 4, 1, 4}, std::nullopt},
      {"the same point spelled twice", {0, 10, 1, 0}, std::nullopt},
      {"starts past the last column of the last row", {3, 10, 4, 5}, std::nullopt},
  };
  for (const Case& c : cases) {
    Pane fresh;
    fresh.feed("abcdefghij" "klmnopqrst" "uvwxyz");
    select_terminal_range(fresh.target(), c.range);
    EXPECT_EQ(fresh.selection.engine_copy, c.cells) << c.what;
    // The range is remembered as given even when it covers no cell and the engine's copy is empty.
    EXPECT_EQ(fresh.selection.keyboard, c.range) << c.what;
  }

  EXPECT_TRUE(select_terminal_range(pane.target(), {0, 5, 1, 3}));
  // Columns 5 to 9 of row 0 and 0 to 2 of row 1; the wrapped row adds no newline to the text.
  EXPECT_EQ(pane.text(), "fghijklm");
  EXPECT_FALSE(select_terminal_range(pane.target(), {0, 5, 1, 3}));
  // Clearing forgets the keyboard range too.
  EXPECT_TRUE(clear_terminal_selection(pane.target(), false));
  EXPECT_FALSE(pane.selection.keyboard);
  EXPECT_FALSE(pane.terminal->selection());
}

TEST(PaneSelection, SelectAllTakesTheScrollbackUnlessAProgramOwnsTheScreen) {
  Pane pane;
  // Six lines in four rows push "one" and "two" into the scrollback, so the expected text proves
  // that more than the visible rows is taken.
  pane.feed("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
  EXPECT_TRUE(select_all_terminal(pane.target()));
  EXPECT_EQ(pane.text(), "one\ntwo\nthree\nfour\nfive\nsix");
  EXPECT_TRUE(clear_terminal_selection(pane.target(), true));

  Pane full_screen;
  // Switches to the alternate screen, then prints an x so that there is something to select.
  full_screen.feed("\x1b[?1049hx");
  EXPECT_FALSE(select_all_terminal(full_screen.target()));
  Pane tracking;
  // Turns on mouse reporting while staying on the main screen; that alone is enough to refuse.
  tracking.feed("\x1b[?1000hx");
  EXPECT_FALSE(select_all_terminal(tracking.target()));
  EXPECT_EQ(full_screen.dirty | tracking.dirty, 0u);
}

TEST(PaneSelection, AClearFindsASelectionTheEngineMadeAlone) {
  Pane pane;
  pane.feed("word here");
  // Set directly on the terminal, so pane.selection knows nothing of it and the clear has to ask
  // the engine.
  ASSERT_TRUE(pane.terminal->set_selection(screen_point(0, 0), screen_point(0, 3)));
  EXPECT_TRUE(clear_terminal_selection(pane.target(), false));
  EXPECT_EQ(pane.take_dirty(), kSelection);
  EXPECT_FALSE(pane.terminal->selection());
}

TEST(PaneSelection, ScrollingReportsTheRowsMoved) {
  Pane pane;
  // Twelve lines plus the empty cursor row make 13 rows; with 4 visible, the lowest top row is 9.
  for (int i = 0; i < 12; ++i) pane.feed("line\r\n");
  EXPECT_EQ(scroll_terminal_by(pane.target(), 5, false, false), 0);  // at the bottom already
  EXPECT_EQ(pane.take_dirty(), 0u);
  EXPECT_EQ(scroll_terminal_by(pane.target(), -3, true, true), -3);
  EXPECT_EQ(pane.take_dirty(), 0x1Bu);
  EXPECT_EQ(viewport_top_row(*pane.terminal), 6u);
  // The move is clamped and the rows really moved are returned: from top row 6, only 6 of the 100
  // are left.
  EXPECT_EQ(scroll_terminal_by(pane.target(), -100, false, false), -6);
  EXPECT_EQ(pane.take_dirty(), 0x03u);

}

TEST(PaneSelection, CellsAndLocalPoints) {
  render::GridLayout grid;
  grid.x = 100;
  grid.y = 50;
  grid.pad_left = 4;
  grid.pad_top = 2;
  grid.cell_width = 8;
  grid.cell_height = 16;
  grid.columns = 10;
  grid.rows = 4;
  using Cell = std::optional<std::pair<std::uint16_t, std::uint16_t>>;
  // Cells start at 100 + 4 and 50 + 2, and results are row first, then column. The 10 x 4 cells
  // span x 104 to 184 and y 52 to 116, with the far edges excluded.
  EXPECT_EQ(pane_cell_at(grid, 104, 52), (Cell{{0, 0}}));
  EXPECT_EQ(pane_cell_at(grid, 183.9, 115.9), (Cell{{3, 9}}));
  EXPECT_EQ(pane_cell_at(grid, 184, 60), std::nullopt);
  EXPECT_EQ(pane_cell_at(grid, 103.5, 60), std::nullopt);
  EXPECT_EQ(pane_cell_at(grid, 120, 116), std::nullopt);
  // A press takes the nearest cell anywhere in the pane; outside it, none.
  grid.width = 100;
  // The pane now spans x 100 to 200 and y 50 to 130, far edges excluded; points in its padding
  // clamp to the nearest cell.
  grid.height = 80;
  EXPECT_EQ(pane_cell_near(grid, 100, 50), (Cell{{0, 0}}));
  EXPECT_EQ(pane_cell_near(grid, 199.5, 129.5), (Cell{{3, 9}}));
  EXPECT_EQ(pane_cell_near(grid, 120, 60), (Cell{{0, 2}}));
  EXPECT_EQ(pane_cell_near(grid, 200, 60), std::nullopt);
  EXPECT_EQ(pane_cell_near(grid, 99.5, 60), std::nullopt);

  grid.rows = 10;  // the grid's content ends 162 pixels below the pane's top
  EXPECT_EQ(terminal_local_point(grid, 130, 70, false, 1.0), (LocalPoint{30, 20}));
  // A finger 20 pixels below the top reaches the first row; near the bottom, the last.
  EXPECT_EQ(terminal_local_point(grid, 130, 70, true, 1.0), (LocalPoint{30, 0}));
  // 37 pixels from the top is far enough to keep the point unchanged at scale 1.
  EXPECT_EQ(terminal_local_point(grid, 130, 87, true, 1.0), (LocalPoint{30, 37}));
  EXPECT_EQ(terminal_local_point(grid, 130, 175, true, 1.0), (LocalPoint{30, 125}));
  // One pixel lower than the case before, 36 instead of 37 from the content's end at 162, and the
  // point snaps to that end.
  EXPECT_EQ(terminal_local_point(grid, 130, 176, true, 1.0), (LocalPoint{30, 162}));
  // The snapping distance grows with the scale: the same 37 pixels now reach the top.
  EXPECT_EQ(terminal_local_point(grid, 130, 87, true, 2.0), (LocalPoint{30, 0}));
}

TEST(PaneSelection, OnlyWebLinksCount) {
  Pane pane;
  // The row reads "web file m": web in columns 0 to 2, file in 4 to 7, m in 9, with unlinked
  // spaces between.
  pane.feed("\x1b]8;;HTTPS://example.org/\x1b\\web\x1b]8;;\x1b\\ "
            "\x1b]8;;file:///etc/passwd\x1b\\file\x1b]8;;\x1b\\ "
            "\x1b]8;;mailto:a@b\x1b\\m\x1b]8;;\x1b\\");
  // The scheme matches in any letter case, and the link comes back as written.
  EXPECT_EQ(hyperlink_at_cell(*pane.terminal, 0, 1), "HTTPS://example.org/");
  EXPECT_EQ(hyperlink_at_cell(*pane.terminal, 0, 5), std::nullopt);
  EXPECT_EQ(hyperlink_at_cell(*pane.terminal, 0, 9), std::nullopt);
  EXPECT_EQ(hyperlink_at_cell(*pane.terminal, 0, 3), std::nullopt);
  // Row 9 is outside the four rows and gives no link.
  EXPECT_EQ(hyperlink_at_cell(*pane.terminal, 9, 0), std::nullopt);
}

}  // namespace
}  // namespace vexa::app
