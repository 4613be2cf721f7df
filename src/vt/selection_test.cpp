// Tests for selections over fixtures with soft-wrapped, wide and combining text: the
// selected text, words, lines and row spans.
#include "vt/selection.h"

#include <gtest/gtest.h>

#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

using testing::TestTerminal;

// 10 columns; "hello world foo" wraps after "hello worl".
struct Fixture : TestTerminal {
  Fixture() : TestTerminal(10, 6) {
    feed("hello world foo\r\n");            // rows 0-1, wrapped
    feed("\xe4\xb8\xad\xe6\x96\x87 ab\r\n");  // row 2: two wide characters, then " ab"
    feed("cafe\xcc\x81 x\r\n");             // row 3: e + combining acute
    feed("a(b)c.d  \r\n");                  // row 4, trailing blanks
  }
  std::string text(TextPoint a, TextPoint b) { return selection_text(term.screen(), ordered(a, b)); }
};

TEST(Selection, Text) {
  Fixture t;
  struct Case {
    const char* name;
    TextPoint a, b;
    std::string text;
  };
  std::vector<Case> cases = {
      {"across a soft wrap, no line feed", {0, 6}, {1, 4}, "world foo"},
      {"one row", {0, 0}, {0, 4}, "hello"},
      {"reversed ends", {0, 4}, {0, 0}, "hello"},
      {"past a hard line end", {1, 0}, {2, 9}, "d foo\n\xe4\xb8\xad\xe6\x96\x87 ab"},
      {"wide characters once", {2, 0}, {2, 3}, "\xe4\xb8\xad\xe6\x96\x87"},
      {"from the right half of a wide character", {2, 1}, {2, 2}, "\xe4\xb8\xad\xe6\x96\x87"},
      {"a combining mark stays with its letter", {3, 3}, {3, 3}, "e\xcc\x81"},
      {"trailing blanks trimmed", {4, 0}, {4, 9}, "a(b)c.d"},
      {"blank lines kept between text", {3, 0}, {5, 9}, "cafe\xcc\x81 x\na(b)c.d\n"},
      {"past the last row", {4, 0}, {99, 3}, "a(b)c.d\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.text(c.a, c.b), c.text);
  }
}

TEST(Selection, TextFromTheScrollback) {
  TestTerminal t(10, 2);
  t.feed("first line\r\nsecond\r\nthird\r\nfourth");
  // Rows count from the top of the scrollback: 0 and 1 have scrolled off.
  ASSERT_EQ(t.term.screen().history_size(), 2u);
  EXPECT_EQ(selection_text(t.term.screen(), {{0, 0}, {2, 4}}), "first line\nsecond\nthird");
}

TEST(Selection, Words) {
  Fixture t;
  struct Case {
    const char* name;
    TextPoint at;
    std::optional<SelectionRange> word;
  };
  std::vector<Case> cases = {
      {"a word", {0, 1}, SelectionRange{{0, 0}, {0, 4}}},
      {"a word across the wrap", {0, 8}, SelectionRange{{0, 6}, {1, 0}}},
      {"the other half of it", {1, 0}, SelectionRange{{0, 6}, {1, 0}}},
      {"blanks select their run", {0, 5}, SelectionRange{{0, 5}, {0, 5}}},
      {"wide characters are one word", {2, 1}, SelectionRange{{2, 0}, {2, 3}}},
      {"combining marks do not end a word", {3, 0}, SelectionRange{{3, 0}, {3, 3}}},
      {"brackets end words", {4, 2}, SelectionRange{{4, 2}, {4, 2}}},
      {"a bracket alone", {4, 1}, SelectionRange{{4, 1}, {4, 1}}},
      {"a full stop ends words", {4, 4}, SelectionRange{{4, 4}, {4, 4}}},
      {"the blanks after the text", {4, 8}, SelectionRange{{4, 7}, {4, 9}}},
      {"outside the text", {40, 0}, std::nullopt},
      {"past the columns", {0, 10}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(word_at(t.term.screen(), c.at), c.word);
  }
  for (char32_t cp : std::u32string_view(U"\t'\"\u2502`|:;,()[]{}<>$. ")) {
    EXPECT_TRUE(is_word_boundary(cp)) << static_cast<std::uint32_t>(cp);
  }
  EXPECT_TRUE(is_word_boundary(0));
  for (char32_t cp : std::u32string_view(U"a-_/\\=~@#%&*!?+")) {
    EXPECT_FALSE(is_word_boundary(cp)) << static_cast<std::uint32_t>(cp);
  }
}

TEST(Selection, LinesAndSpans) {
  Fixture t;
  EXPECT_EQ(line_at(t.term.screen(), {1, 3}), (SelectionRange{{0, 0}, {1, 9}}));
  EXPECT_EQ(line_at(t.term.screen(), {0, 0}), (SelectionRange{{0, 0}, {1, 9}}));
  EXPECT_EQ(line_at(t.term.screen(), {2, 5}), (SelectionRange{{2, 0}, {2, 9}}));
  EXPECT_EQ(line_at(t.term.screen(), {6, 0}), std::nullopt);

  auto spans = selection_row_spans({{3, 4}, {5, 2}}, 10);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].row, 3u);
  EXPECT_EQ(spans[0].first, 4);
  EXPECT_EQ(spans[0].end, 10);
  EXPECT_EQ(spans[1].first, 0);
  EXPECT_EQ(spans[1].end, 10);
  EXPECT_EQ(spans[2].first, 0);
  EXPECT_EQ(spans[2].end, 3);
  // Columns past the grid are cut to it.
  auto one = selection_row_spans({{1, 8}, {1, 30}}, 10);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].end, 10);
  EXPECT_TRUE(selection_row_spans({{1, 12}, {1, 30}}, 10).empty());
}

}  // namespace
}  // namespace vexa::vt
