// Tests for printing, cursor motion, editing, margins, charsets and the alternate screen:
// each case feeds bytes into a small terminal and checks the screen text and the cursor.
#include <gtest/gtest.h>

#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

using testing::point;
using testing::TestTerminal;

struct ScreenCase {
  const char* name;
  std::string input;
  std::string screen;
  std::pair<int, int> cursor;  // row, column
};

void run_screen_table(std::uint16_t cols, std::uint16_t rows, const std::vector<ScreenCase>& cases) {
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestTerminal t(cols, rows);
    t.feed(c.input);
    EXPECT_EQ(t.screen_text(), c.screen);
    EXPECT_EQ(t.cursor(), c.cursor);
  }
}

TEST(Screen, PrintAndWrap) {
  const std::string kFlag = "\xf0\x9f\x87\xba\xf0\x9f\x87\xb8";  // U+1F1FA U+1F1F8
  run_screen_table(5, 3, {
      {"plain", "abc", "abc", {0, 3}},
      {"pending wrap holds at the margin", "abcde", "abcde", {0, 4}},
      {"wrap on the next char", "abcdef", "abcde\nf", {1, 1}},
      {"CR clears pending wrap", "abcde\rX", "Xbcde", {0, 1}},
      {"no autowrap overwrites last column", "\x1b[?7labcdefg", "abcdg", {0, 4}},
      {"scrolls at the bottom", "1\r\n2\r\n3\r\n4", "2\n3\n4", {2, 1}},
      {"wide char", "a\xe4\xb8\xad" "b", "a\xe4\xb8\xad" "b", {0, 4}},
      {"wide char that does not fit wraps", "abcd\xe4\xb8\xad", "abcd\n\xe4\xb8\xad", {1, 2}},
      {"combining mark joins its base", "e\xcc\x81x", "e\xcc\x81x", {0, 2}},
      {"a flag is one wide cluster", kFlag + "x", kFlag + "x", {0, 3}},
      {"two flags are two clusters", kFlag + kFlag, kFlag + kFlag, {0, 4}},
      {"overwriting half of a wide char erases it", "\xe4\xb8\xad\x1b[1GX", "X", {0, 1}},
      {"REP repeats the last char", "ab\x1b[3b", "abbbb", {0, 4}},
      {"DEC special graphics", "\x1b(0qx\x1b(Bq", "\xe2\x94\x80\xe2\x94\x82q", {0, 3}},
      {"shift out to G1", "\x1b)0a\x0eq\x0fq", "a\xe2\x94\x80q", {0, 3}},
      {"bad UTF-8 shows U+FFFD", "a\xffz", "a\xef\xbf\xbdz", {0, 3}},
      {"insert mode shifts right", "abc\x1b[1G\x1b[4hX", "Xabc", {0, 1}},
  });
}

TEST(Screen, CursorMotion) {
  run_screen_table(10, 5, {
      {"CUP is 1-based, 0 means 1", "\x1b[3;4HX\x1b[0;0HY", "Y\n\n   X", {0, 1}},
      {"CUP clamps", "\x1b[99;99HX", "\n\n\n\n         X", {4, 9}},
      {"CUU/CUD/CUF/CUB", "\x1b[3;3H\x1b[AX\x1b[2BY\x1b[3CZ\x1b[9DW",
       "\n  X\n\nW  Y   Z", {3, 1}},
      {"CNL and CPL go to column 1", "ab\x1b[2EX\x1b[FY", "ab\nY\nX", {1, 1}},
      {"CHA, HPA, VPA", "\x1b[5GX\x1b[3dY\x1b[1`Z", "    X\n\nZ    Y", {2, 1}},
      {"tabs stop at the margin", "\tX\x1b[3IY\x1b[2ZZ", "Z       XY", {0, 1}},
      {"backspace stops at the margin", "\b\bX", "X", {0, 1}},
      {"reverse index scrolls down at the top", "a\x1bMb", " b\na", {0, 2}},
      {"DECSC/DECRC", "\x1b[2;3H\x1b" "7\x1b[5;5H\x1b" "8X", "\n  X", {1, 3}},
  });
}

TEST(Screen, EraseInsertDelete) {
  std::string fill = "abcde\r\nfghij\r\nklmno\x1b[2;3H";
  run_screen_table(5, 3, {
      {"EL 0", fill + "\x1b[K", "abcde\nfg\nklmno", {1, 2}},
      {"EL 1", fill + "\x1b[1K", "abcde\n   ij\nklmno", {1, 2}},
      {"EL 2", fill + "\x1b[2K", "abcde\n\nklmno", {1, 2}},
      {"ED 0", fill + "\x1b[J", "abcde\nfg", {1, 2}},
      {"ED 1", fill + "\x1b[1J", "\n   ij\nklmno", {1, 2}},
      {"ED 2", fill + "\x1b[2J", "", {1, 2}},
      {"ICH", fill + "\x1b[2@", "abcde\nfg  h\nklmno", {1, 2}},
      {"DCH", fill + "\x1b[2P", "abcde\nfgj\nklmno", {1, 2}},
      {"ECH", fill + "\x1b[2X", "abcde\nfg  j\nklmno", {1, 2}},
      {"IL", fill + "\x1b[L", "abcde\n\nfghij", {1, 0}},
      {"DL", fill + "\x1b[M", "abcde\nklmno", {1, 0}},
      {"SU", fill + "\x1b[S", "fghij\nklmno", {1, 2}},
      {"SD", fill + "\x1b[T", "\nabcde\nfghij", {1, 2}},
      {"DECALN", "\x1b#8", "EEEEE\nEEEEE\nEEEEE", {0, 0}},
      {"selective erase spares protected", "a\x1b[1\"qb\x1b[0\"qc\x1b[?2K", " b", {0, 3}},
  });
}

TEST(Screen, Margins) {
  run_screen_table(6, 5, {
      {"DECSTBM scrolls only the region",
       "1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[4;1H\nX", "1\n3\n4\nX\n5", {3, 1}},
      {"origin mode counts from the region", "\x1b[2;4r\x1b[?6h\x1b[1;1HX", "\nX", {1, 1}},
      {"a one-line region is refused", "\x1b[3;3r\x1b[5;1H\n\nX", "\n\n\n\nX", {4, 1}},
      {"DECSLRM with mode 69", "abcdef\r\nghijkl\x1b[?69h\x1b[2;4s\x1b[1;2H\x1b[2P",
       "ad  ef\nghijkl", {0, 1}},
      {"CUU and CUD stop at the region's edges from inside it",
       "\x1b[2;4r\x1b[3;1H\x1b[9AX\x1b[9BY", "\nX\n\n Y", {3, 2}},
      {"from outside the region they stop at the screen's edges",
       "\x1b[2;3r\x1b[5;1H\x1b[9BX\x1b[1;2H\x1b[9AY", " Y\n\n\n\nX", {0, 2}},
      {"CUB and CUF stop at the left and right margins",
       "\x1b[?69h\x1b[2;4s\x1b[1;3H\x1b[9DX\x1b[9CY", " X Y", {0, 3}},
      {"CUB from the pending wrap counts from the last column", "abcdef\x1b[2DX", "abcXef", {0, 4}},
      {"CUF from right of the right margin stops at the screen's edge",
       "\x1b[?69h\x1b[2;3s\x1b[1;5H\x1b[9CX", "     X", {0, 5}},
      {"in origin mode CHA and VPA count from the margins and stop at them",
       "\x1b[?69h\x1b[2;4s\x1b[2;4r\x1b[?6h\x1b[9G\x1b[9dX", "\n\n\n   X", {3, 3}},
      {"text wraps at the right margin", "\x1b[?69h\x1b[2;3s\x1b[1;2HXYZ", " XY\n Z", {1, 2}},
      {"IL inside left/right margins",
       "abcdef\r\nghijkl\x1b[?69h\x1b[2;4s\x1b[1;2H\x1b[L", "a   ef\ngbcdkl\n hij", {0, 1}},
  });
}

// A scroll brings in the storage of the row that left: whatever that row held, right of its
// text too, is blank again, in the default style or, under a coloured pen, in the pen's.
TEST(Screen, RowsAScrollBringsInAreBlankAcross) {
  struct Case {
    const char* name;
    std::string input;
    std::uint16_t row;  // the row brought in
    bool coloured;
  };
  const Case cases[] = {
      {"text at the right edge, whole screen", "\x1b[1;6HZ\x1b[3;1H\n", 2, false},
      {"a wide character at the right edge", "\x1b[1;5H\xe4\xb8\xad\x1b[3;1H\n", 2, false},
      {"text at the right edge, a region", "\x1b[1;2r\x1b[1;6HZ\x1b[2;1H\n", 1, false},
      {"scrolled down", "\x1b[3;6HZ\x1b[1;1H\x1bM", 0, false},
      {"a row erased in colour", "\x1b[41m\x1b[2K\x1b[m\x1b[3;1H\n", 2, false},
      {"under a coloured pen", "\x1b[1;6HZ\x1b[44m\x1b[3;1H\n", 2, true},
      {"under a coloured pen, a region", "\x1b[1;2r\x1b[1;3HZ\x1b[44m\x1b[2;1H\n", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTerminal t(6, 3);
    t.feed(c.input);
    const Cell* r = t.screen().grid().row(c.row);
    EXPECT_TRUE(r[0].empty());
    EXPECT_EQ(r[0].style != 0, c.coloured);
    if (!c.coloured) {
      EXPECT_EQ(r[0], Cell{});
    }
    for (int x = 1; x < 6; ++x) EXPECT_EQ(r[x], r[0]) << "column " << x;
  }
}

// A wide character that meets the margin goes on the next row, and the row it did not fit
// on, blanked when a scroll brings it round, is blanked to its own end and no further.
TEST(Screen, AScrollBlanksARowToItsEndOnly) {
  TestTerminal t(3, 3);
  t.feed("\x1b[1;3H\xe4\xb8\xad\x1b[3;1H\n");
  EXPECT_EQ(t.screen_text(), "\xe4\xb8\xad");
  EXPECT_EQ(t.row(2), "");
}

TEST(Screen, AlternateScreen) {
  TestTerminal t(10, 3);
  t.feed("main\x1b[?1049h");
  EXPECT_TRUE(t.screen().alternate_active());
  EXPECT_EQ(t.screen_text(), "");
  t.feed("alt\x1b[?1049l");
  EXPECT_EQ(t.screen_text(), "main");
  EXPECT_EQ(t.cursor(), (std::pair<int, int>{0, 4}));
  // 1047 clears the alternate screen on leaving; 47 does not.
  t.feed("\x1b[?47hkeep\x1b[?47l\x1b[?47h");
  EXPECT_EQ(t.row(0), "    keep");
  t.feed("\x1b[?47l\x1b[?1047hx\x1b[?1047l\x1b[?1047h");
  EXPECT_EQ(t.screen_text(), "");
}

TEST(Screen, ScrollbackAndLimit) {
  TestTerminal t(10, 3);
  t.screen().set_scrollback_limit(5);
  for (int i = 0; i < 20; ++i) t.feed("line" + std::to_string(i) + "\r\n");
  const Screen& s = t.screen();
  EXPECT_EQ(s.history_size(), 5u);
  EXPECT_EQ(s.row_text(0), "line13");
  EXPECT_EQ(s.row_text(4), "line17");
  EXPECT_EQ(t.row(0), "line18");
  // Lines scrolled out of a region that is not the whole screen are not kept.
  t.feed("\x1b[1;2r\x1b[2;1H\n\n\n");
  EXPECT_EQ(s.history_size(), 5u);
  // ED 3 clears the scrollback.
  t.feed("\x1b[3J");
  EXPECT_EQ(s.history_size(), 0u);
  // A limit of zero keeps nothing.
  TestTerminal z(10, 2);
  z.screen().set_scrollback_limit(0);
  z.feed("a\r\nb\r\nc\r\n");
  EXPECT_EQ(z.screen().history_size(), 0u);
}

TEST(Screen, LoweringTheLimitTellsTheListenerAndMovesTheView) {
  struct Dropped : ScreenListener {
    std::uint32_t lines = 0;
    void history_dropped(RowCount n) override { lines += n.value; }
  } listener;
  TestTerminal t(10, 2);
  Screen& s = t.screen();
  s.set_listener(&listener);
  for (int i = 0; i < 10; ++i) t.feed("line" + std::to_string(i) + "\r\n");
  s.scroll_viewport_to_top();
  s.set_scrollback_limit(3);
  EXPECT_EQ(listener.lines, 6u);
  EXPECT_EQ(s.viewport_top(), 0u);
  EXPECT_EQ(s.row_text(s.viewport_top()), "line6");
  s.set_listener(nullptr);
}

TEST(Screen, ScrollbackKeepsStylesAndWideChars) {
  TestTerminal t(6, 2);
  t.feed("\x1b[31ma\x1b[0m\xe4\xb8\xad" "e\xcc\x81\r\n\r\n");
  const Screen& s = t.screen();
  ASSERT_EQ(s.history_size(), 1u);
  LineCells line;
  s.read_row(0, line);
  EXPECT_EQ(line.text(), "a\xe4\xb8\xad" "e\xcc\x81");
  EXPECT_EQ(line.style(line.cells[0]).fg, Color::palette_index(1));
  EXPECT_EQ(line.style(line.cells[1]).fg, Color{});
  EXPECT_TRUE(line.cells[1].has(Cell::wide));
  EXPECT_TRUE(line.cells[2].has(Cell::spacer));
}

TEST(Screen, StylesSurviveTableCompaction) {
  // Far more distinct colours than the style table holds at once: it compacts again and again,
  // and every cell on the screen must keep the colour it was printed with.
  TestTerminal t(20, 5);
  std::vector<Color> want(100);
  for (int i = 0; i < 30000; ++i) {
    auto r = static_cast<std::uint8_t>(i), g = static_cast<std::uint8_t>(i >> 8);
    t.feed("\x1b[38;2;" + std::to_string(r) + ";" + std::to_string(g) + ";7mx");
    want[static_cast<std::size_t>(i % 100)] = Color::rgb_value(r, g, 7);
    if (i % 100 == 99) t.feed("\x1b[H");
  }
  const Screen& s = t.screen();
  LineCells line;
  for (std::uint16_t y = 0; y < 5; ++y) {
    s.read_row(s.history_size() + y, line);
    for (std::uint16_t x = 0; x < 20; ++x) {
      EXPECT_EQ(line.style(line.cells[x]).fg, want[y * 20u + x]) << y << "," << x;
    }
  }
}

TEST(Screen, ClusterTails) {
  // Overwriting a cluster's cell drops its marks, by a single character or by a run.
  TestTerminal t(10, 2);
  t.feed("e\xcc\x81\xcc\x82\x1b[1GX");
  EXPECT_EQ(t.row(0), "X");
  t.feed("\x1b[1Ge\xcc\x81" "a\xcc\x81\x1b[1Gxyz");
  EXPECT_EQ(t.row(0), "xyz");
  // A cluster keeps sixteen code points; marks past that are dropped.
  std::string piled = "\x1b[2;1Ha";
  for (int i = 0; i < 40; ++i) piled += "\xcc\x81";
  t.feed(piled + "b");
  std::string kept = "a";
  for (int i = 0; i < 15; ++i) kept += "\xcc\x81";
  EXPECT_EQ(t.row(1), kept + "b");
}

struct ReflowCase {
  const char* name;
  std::uint16_t cols, rows;
  std::string input;
  std::uint16_t new_cols, new_rows;
  std::vector<std::string> all_rows;  // scrollback then screen, trailing empty rows dropped
  std::pair<int, int> cursor;
};

TEST(Screen, Reflow) {
  std::vector<ReflowCase> cases = {
      {"narrower rewraps", 6, 3, "abcdef", 3, 3, {"abc", "def"}, {1, 2}},
      {"wider rejoins", 3, 3, "abcdef", 6, 3, {"abcdef"}, {0, 5}},
      {"hard line breaks stay", 6, 3, "ab\r\ncd", 3, 3, {"ab", "cd"}, {1, 2}},
      {"lines pushed to scrollback when the screen is too short", 6, 2, "abcdef\r\nxy", 3, 2,
       {"abc", "def", "xy"}, {1, 2}},
      {"scrollback lines rewrap too", 4, 2, "abcdefgh\r\n1\r\n2", 8, 2,
       {"abcdefgh", "1", "2"}, {1, 1}},
      {"wide char moves to the next row whole", 4, 2, "ab\xe4\xb8\xad", 3, 2,
       {"ab", "\xe4\xb8\xad"}, {1, 2}},
      {"cursor keeps its place in the text", 8, 3, "abcdefgh\x1b[1;3H", 4, 3,
       {"abcd", "efgh"}, {0, 2}},
      // Found by the fuzzer: the right half went to a row of its own, with no left half.
      {"a wide char is blank in one column, as printed there", 4, 2, "\xe4\xb8\xadx", 1, 2,
       {"", "x"}, {1, 0}},
      {"a blank row rewraps into one column", 4, 3, "\r\n\r\nab", 1, 3,
       {"", "", "a", "b"}, {2, 0}},
  };
  for (const ReflowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestTerminal t(c.cols, c.rows);
    t.feed(c.input);
    t.resize(c.new_cols, c.new_rows, 8, 16);
    const Screen& s = t.screen();
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < s.total_rows(); ++r) rows.push_back(s.row_text(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    EXPECT_EQ(rows, c.all_rows);
    EXPECT_EQ(t.cursor(), c.cursor);
  }
}

TEST(Screen, ReflowTellsTheListenerWhereCellsWent) {
  // Asks the map about a few old cells while it is valid, during the call.
  struct Asker : ScreenListener {
    std::vector<TextPoint> cells;
    std::vector<std::optional<TextPoint>> answers;
    std::size_t old_history = 0;
    std::size_t new_history = 0;
    void reflowed(const ReflowMap& map) override {
      answers.clear();
      for (TextPoint p : cells) answers.push_back(map.find(p));
      old_history = map.old_history();
      new_history = map.new_history();
    }
  } asker;
  using P = std::optional<TextPoint>;
  TestTerminal t(4, 2);
  Screen& s = t.screen();
  s.set_scrollback_limit(3);
  s.set_listener(&asker);
  // "abcdefghij" wraps over history rows 0 and 1 and screen row 0; "xy" is on screen row 1.
  t.feed("abcdefghij\r\nxy");
  asker.cells = {point(0, 1), point(1, 2), point(2, 1), point(3, 0), point(3, 3)};
  t.resize(8, 2, 8, 16);
  EXPECT_EQ(asker.old_history, 2u);
  EXPECT_EQ(asker.new_history, 1u);
  // b, g and j rejoin across the old history's edge; x moves up; a cell past the end of
  // "xy" stays on its row.
  EXPECT_EQ(asker.answers, (std::vector<P>{point(0, 1), point(0, 6), point(1, 1), point(2, 0),
                                           point(2, 3)}));
  // Two columns make six rows, four of them history, and the limit of three drops the
  // oldest: "ab" is gone.
  asker.cells = {point(0, 0), point(0, 2), point(2, 0)};
  t.resize(2, 2, 8, 16);
  EXPECT_EQ(asker.answers, (std::vector<P>{std::nullopt, point(0, 0), point(4, 0)}));
  EXPECT_EQ(s.row_text(0), "cd");
  EXPECT_EQ(s.row_text(4), "xy");
  s.set_listener(nullptr);
}

TEST(Screen, ResizePullsScrollbackWhenAsked) {
  for (bool pull : {false, true}) {
    SCOPED_TRACE(pull);
    TestTerminal t(5, 2);
    t.screen().set_resize_pull_scrollback(pull);
    t.feed("1\r\n2\r\n3\r\n4");
    t.resize(5, 4, 8, 16);
    EXPECT_EQ(t.row(0), pull ? "1" : "3");
    EXPECT_EQ(t.screen().history_size(), pull ? 0u : 2u);
    EXPECT_EQ(t.cursor().first, pull ? 3 : 1);
  }
}

TEST(Screen, ARowPulledBackFromTheScrollbackKeepsItsProtection) {
  TestTerminal t(6, 2);
  t.screen().set_resize_pull_scrollback(true);
  t.feed("x\x1b[1\"qa\xe4\xb8\xad\x1b[0\"qy\r\n2\r\n3");
  t.resize(6, 4, 8, 16);
  ASSERT_EQ(t.row(0), "xa\xe4\xb8\xady");
  t.feed("\x1b[?2J");
  EXPECT_EQ(t.row(0), " a\xe4\xb8\xad") << "selective erase spares what DECSCA protected";
}

TEST(Screen, ViewportScrolling) {
  TestTerminal t(5, 2);
  for (int i = 0; i < 10; ++i) t.feed(std::to_string(i) + "\r\n");
  Screen& s = t.screen();
  EXPECT_EQ(s.viewport_offset(), 0u);
  s.scroll_viewport_rows(-3);
  EXPECT_EQ(s.viewport_top(), s.history_size() - 3);
  // Output under a scrolled viewport keeps it on the same lines.
  std::size_t top = s.viewport_top();
  t.feed("x\r\n");
  EXPECT_EQ(s.viewport_top(), top);
  s.scroll_viewport_to_top();
  EXPECT_EQ(s.viewport_top(), 0u);
  s.scroll_viewport_rows(-5);
  EXPECT_EQ(s.viewport_top(), 0u);
  s.scroll_viewport_to_bottom();
  EXPECT_EQ(s.viewport_offset(), 0u);
}

TEST(Screen, ViewportByPrompts) {
  TestTerminal t(10, 2);
  for (int i = 0; i < 4; ++i) t.feed("\x1b]133;A\x07$ cmd\r\n\x1b]133;C\x07out\r\nout\r\n");
  Screen& s = t.screen();
  s.scroll_viewport_prompts(-1);
  EXPECT_EQ(s.row_text(s.viewport_top()), "$ cmd");
  std::size_t first = s.viewport_top();
  s.scroll_viewport_prompts(-1);
  EXPECT_EQ(s.viewport_top(), first - 3);
  s.scroll_viewport_prompts(1);
  EXPECT_EQ(s.viewport_top(), first);
}

}  // namespace
}  // namespace vexa::vt
