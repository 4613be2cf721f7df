/*
 * Checks the flowing of text from line breaking to copying a selection back out. Expected values
 * use the plain numbers of the constants: start kinds 0 for a paragraph, 1 after a removed space
 * and 2 inside a word. Shaped lines are compared by cell style as well as by text.
 */
#include "render/flow_layout.h"

#include <gtest/gtest.h>

#include "render/testing/test_palette.h"

namespace vexa::render {
namespace {

// Texts and kinds sit in parallel lists, so each can be compared whole with its expected list.
struct Flowed {
  std::vector<std::string> texts;
  std::vector<std::uint8_t> kinds;
};

Flowed flowed(std::string_view text, std::uint16_t width, bool anywhere = false) {
  Flowed out;
  for (const FlowLine& line : flow_layout(text, width, anywhere, true)) {
    out.texts.push_back(line.text);
    out.kinds.push_back(line.start_kind);
  }
  return out;
}

TEST(FlowLayoutTest, LinesBreakAtSpacesOrInsideLongWords) {
  struct Case {
    std::string text;
    std::uint16_t width;
    bool anywhere;
    std::vector<std::string> lines;
    std::vector<std::uint8_t> kinds;
  };
  // Width 5 makes the space itself the cluster that does not fit, while at width 8 the break goes
  // back to an earlier space. The two-column character at width 1 shows that an over-wide cluster
  // still gets a line. In the last case width 0 counts as 1 and the tab becomes U+FFFD.
  const std::vector<Case> cases = {
      {"", 8, false, {""}, {0}},
      {"a\n", 8, false, {"a", ""}, {0, 0}},
      {"hello world", 8, false, {"hello", "world"}, {0, 1}},
      {"hello world", 5, false, {"hello", "world"}, {0, 1}},
      {"abcdefgh", 3, false, {"abc", "def", "gh"}, {0, 2, 2}},
      {"hello world", 8, true, {"hello wo", "rld"}, {0, 2}},
      {"\u4e2d", 1, false, {"\u4e2d"}, {0}},
      {"a\tb", 0, false, {"a", "\uFFFD", "b"}, {0, 2, 2}},
  };
  for (const Case& c : cases) {
    const Flowed got = flowed(c.text, c.width, c.anywhere);
    EXPECT_EQ(got.texts, c.lines) << c.text << " at " << c.width;
    EXPECT_EQ(got.kinds, c.kinds) << c.text << " at " << c.width;
  }
}

TEST(FlowLayoutTest, MarksGiveRunsAndCarryAcrossParagraphs) {
  const auto em = flow_layout("\ue000x\ue001", 10, false, true);
  ASSERT_EQ(em.size(), 1u);
  EXPECT_EQ(em[0].text, "x");
  EXPECT_EQ(em[0].runs, (std::vector<FlowRun>{{0, 1, kRunEmphasis}}));
  // U+E011 is the selector base plus 1, hence style 1 over the two columns of "ab"; "c" follows
  // the closing mark and has no run.
  const auto span = flow_layout("\ue002\ue011ab\ue003c", 10, false, true);
  EXPECT_EQ(span[0].runs, (std::vector<FlowRun>{{0, 2, 1}}));
  // The strong mark is never closed, so it is still in force on the second line.
  const auto open = flow_layout("\ue004a\nb", 10, false, true);
  EXPECT_EQ(open[1].runs, (std::vector<FlowRun>{{0, 1, kRunStrong}}));
  // Without marks the characters are text.
  EXPECT_EQ(flow_layout("\ue000x", 10, false, false)[0].text, "\ue000x");
}

// A span mark without its selector changes only the style: the next character is kept, so text
// placed after it (an outside value) is never swallowed.
TEST(FlowLayoutTest, ASpanMarkWithoutASelectorKeepsTheNextCharacter) {
  // The first span mark is followed by "b" and the second by the end of the text, so neither finds
  // a selector.
  const auto lines = flow_layout("a\ue002bc\ue002", 10, false, true);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "abc");
  EXPECT_TRUE(lines[0].runs.empty());
}

TEST(FlowLayoutTest, ShapedLinesTakeCellStylesAndCollapseBlanks) {
  ChromeTextShaper shaper(testing::test_palette());
  // The tab between the two spans becomes a single plain space, because the emphasis is closed
  // before it and the next span opens after it. The doubled line feed leaves an empty line in the
  // middle.
  const FlowShaped shaped =
      shape_flow_lines(shaper, "  \ue000x\ue001\t\ue002\ue011ab\ue003 \ue004c\ue005\n\nend ", 20);
  ASSERT_EQ(shaped.lines.size(), 3u);
  EXPECT_EQ(cells_text(shaped.lines[0]), "x ab c");
  std::vector<std::uint8_t> styles;
  for (const ChromeCell& cell : shaped.lines[0]) styles.push_back(cell.style);
  EXPECT_EQ(styles, (std::vector<std::uint8_t>{kCellEmphasis, kCellPlain, kCellAccent,
                                               kCellAccent, kCellPlain, kCellStrong}));
  EXPECT_TRUE(shaped.lines[1].empty());
  EXPECT_EQ(cells_text(shaped.lines[2]), "end");
}

TEST(FlowLayoutTest, SelectionPutsBackTheRemovedSpacesAndBreaks) {
  const std::vector<std::string> lines = {"hello", "world"};
  struct Case {
    std::vector<std::uint8_t> kinds;
    FlowPosition a, b;
    std::string want;
  };
  // The first three cases differ just in how the second line began. The fourth gives its ends in
  // reverse order and starts at column 1, and the last lies beyond both lines.
  const std::vector<Case> cases = {
      {{0, 1}, {0, 0}, {1, 5}, "hello world"},
      {{0, 2}, {0, 0}, {1, 5}, "helloworld"},
      {{0, 0}, {0, 0}, {1, 5}, "hello\nworld"},
      {{0, 1}, {1, 5}, {0, 1}, "ello world"},
      {{0, 1}, {5, 0}, {6, 1}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flow_text_with_selection(c.a, c.b, lines, c.kinds), c.want);
  }
}

}  // namespace
}  // namespace vexa::render
