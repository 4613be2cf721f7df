// Tests for search over fixtures with soft-wrapped, wide and combining text, and for
// stepping through the matches.
#include "vt/search.h"

#include <gtest/gtest.h>

#include "vt/selection.h"
#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

using testing::point;
using testing::TestTerminal;

struct Fixture : TestTerminal {
  Fixture() : TestTerminal(10, 4) {
    feed("abcd needle xx\r\n");                // rows 0-1: wraps after "abcd needl"
    feed("\xe4\xb8\xad\xe6\x96\x87 Needle\r\n");  // row 2: wide characters first
    feed("cafe\xcc\x81 NEEDLE\r\n");           // row 3
    feed("end");                               // the screen scrolls: rows count from the top
  }
};

TEST(Search, FindsAcrossWrapsWideAndCombiningText) {
  Fixture t;
  Search s;
  s.set_needle(t.term, "needle");
  const auto& m = s.matches();
  ASSERT_EQ(m.size(), 3u);
  // Across the soft wrap: "needl" ends row 0, "e" starts row 1.
  EXPECT_EQ(m[0], (SearchMatch{0, point(0, 5), point(1, 0)}));
  // After two wide characters (four cells) and a blank: columns 5 to 10.
  EXPECT_EQ(m[1], (SearchMatch{1, point(2, 5), point(3, 0)}));
  EXPECT_EQ(m[2].start, point(4, 5));
  struct Case {
    const char* needle;
    std::size_t count;
  };
  std::vector<Case> cases = {
      {"\xe4\xb8\xad\xe6\x96\x87", 1},  // wide characters
      {"e\xcc\x81", 1},                   // a letter with its mark
      {"caf", 1},
      {"NEEDLE", 3},                      // case does not matter
      {"needle xx", 1},                   // rows joined at the wrap, nothing between
      {"needlee", 0},
      {"x\ne", 0},                        // no match across a hard line end
      {"zzz", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    s.set_needle(t.term, c.needle);
    EXPECT_EQ(s.matches().size(), c.count);
  }
  s.set_needle(t.term, "\xe4\xb8\xad\xe6\x96\x87");
  // A wide character's match ends on its right half.
  EXPECT_EQ(s.matches()[0], (SearchMatch{0, point(2, 0), point(2, 3)}));
}

TEST(Search, ViewportMatchesAndSelection) {
  TestTerminal t(20, 3);
  for (int i = 0; i < 10; ++i) t.feed("row " + std::to_string(i) + " hit\r\n");
  Search s;
  s.set_needle(t.term, "hit");
  ASSERT_EQ(s.matches().size(), 10u);
  auto in = s.matches_in(Row(4), RowCount(3));
  ASSERT_EQ(in.size(), 3u);
  EXPECT_EQ(in[0].index, 4u);
  EXPECT_EQ(in[2].index, 6u);
  EXPECT_TRUE(s.matches_in(Row(40), RowCount(3)).empty());

  EXPECT_FALSE(s.selected());
  s.select_next();
  EXPECT_EQ(s.selected(), 0u);
  s.select_previous();
  EXPECT_EQ(s.selected(), 9u);  // round from the start to the end
  s.select_next();
  EXPECT_EQ(s.selected(), 0u);
  s.select_index(7);
  EXPECT_EQ(s.selected(), 7u);
  EXPECT_EQ(s.selected_match()->start.row, Row(7));
  s.select_index(70);
  EXPECT_EQ(s.selected(), 7u);
  s.clear();
  EXPECT_FALSE(s.active());
  EXPECT_TRUE(s.matches().empty());
  s.select_next();
  EXPECT_FALSE(s.selected());
}

// A listener that keeps a search on the lines it matched while the history drops lines.
struct Follower : ScreenListener {
  Search* search = nullptr;
  std::uint32_t dropped = 0;
  void history_dropped(RowCount lines) override {
    dropped += lines.value;
    search->history_dropped(lines);
  }
};

TEST(Search, MatchesFollowTheTextWhenTheHistoryDropsLines) {
  TestTerminal t(20, 3);
  t.term.set_scrollback_limit(5);
  Search s;
  Follower f;
  f.search = &s;
  t.screen().set_listener(&f);
  for (int i = 0; i < 6; ++i) {
    t.feed("line " + std::to_string(i) + (i % 2 ? " odd" : "") + "\r\n");
  }
  s.set_needle(t.term, "odd");
  ASSERT_EQ(s.matches().size(), 3u);
  s.select_index(2);
  auto text_of = [&](const SearchMatch& m) {
    return selection_text(t.term, {{m.start.row, Col(0)}, m.end});
  };
  EXPECT_EQ(text_of(s.matches()[0]), "line 1 odd");
  // Three more lines: the history (five lines) loses "line 0" and "line 1".
  t.feed("a\r\nb\r\nc\r\n");
  EXPECT_EQ(f.dropped, 2u);
  ASSERT_EQ(s.matches().size(), 2u);
  EXPECT_EQ(s.matches()[0].index, 0u);
  EXPECT_EQ(text_of(s.matches()[0]), "line 3 odd");
  EXPECT_EQ(text_of(s.matches()[1]), "line 5 odd");
  EXPECT_EQ(s.selected(), 1u);  // still "line 5"
  // Erasing the history takes the rest of the matches in it.
  t.feed("\x1b[3J");
  EXPECT_TRUE(s.matches().empty());
  EXPECT_FALSE(s.selected());
  t.screen().set_listener(nullptr);
}

}  // namespace
}  // namespace vexa::vt
