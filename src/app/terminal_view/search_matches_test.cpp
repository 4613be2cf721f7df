// The first match a query selects, a match's cells on screen, and where revealing scrolls.
#include "app/terminal_view/search_matches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace vexa::app {
namespace {

// The end column is inclusive, so the defaults cover cells 0 to 2; the tests that look at rows
// alone leave them as they are.
terminal::SearchMatch match(std::uint64_t index, std::uint32_t start_row, std::uint32_t end_row,
                            std::uint16_t start_col = 0, std::uint16_t end_col = 2) {
  return {index, base::Row(start_row), base::Row(end_row), base::Col(start_col), base::Col(end_col)};
}

// A viewport of 10 rows from row 100: its middle is row 104.
constexpr SearchViewport kView{100, 80, 10};

// Matches lie around the middle row 104: in the first case rows 100, 103 and 109 are 4, 1 and 5
// away, so index 1 wins. When nothing visible qualifies, the full list decides. It is given out of
// order there, with 300 before 150, to show that the nearest row below wins and not the first
// entry.
TEST(SearchMatches, TheFirstSelectionIsNearestTheMiddle) {
  struct Case {
    const char* what;
    std::vector<terminal::SearchMatch> visible;
    std::vector<terminal::SearchMatch> all;
    std::optional<std::uint64_t> chosen;
  };
  const std::vector<Case> cases = {
      {"nearest the middle", {match(0, 100, 100), match(1, 103, 103), match(2, 109, 109)}, {}, 1},
      {"a tie goes to the one at or below the middle", {match(0, 103, 103), match(1, 105, 105)}, {}, 1},
      {"the one below wins a tie also when it came first", {match(0, 106, 106), match(1, 102, 102)}, {}, 0},
      {"a tie on one side keeps the earlier", {match(0, 102, 102, 0, 2), match(1, 102, 102, 5, 7)}, {}, 0},
      {"none on screen: the first below",
       {},
       {match(0, 20, 20), match(1, 300, 300), match(2, 150, 150)},
       2},
      {"none below: the topmost", {}, {match(0, 50, 50), match(1, 20, 20)}, 1},
      {"a match off screen among the visible ones is skipped",
       {match(0, 90, 90)},
       {match(0, 90, 90), match(1, 400, 400)},
       1},
      {"no matches", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_search_match(c.visible, c.all, kView), c.chosen) << c.what;
  }
}

TEST(SearchMatches, VisibleSpansFollowTheRowsOnScreen) {
  using Spans = std::vector<render::CellSpan>;
  const auto spans = [](const terminal::SearchMatch& m) { return match_visible_spans(m, kView); };
  // The sizes are compared first because this form of std::equal reads as many elements from b as
  // a has.
  const auto eq = [](const Spans& a, const Spans& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
             return x.row == y.row && x.first == y.first && x.end == y.end;
           });
  };
  // Row 101 is viewport row 1, and the inclusive end column 5 becomes the exclusive end 6.
  EXPECT_TRUE(eq(spans(match(0, 101, 101, 3, 5)), Spans{{1, 3, 6}}));
  // Rows 100 and 101 show. The start column 70 belongs to row 98, so row 100 runs from column 0 to
  // the full width.
  EXPECT_TRUE(eq(spans(match(0, 98, 101, 70, 4)), Spans{{0, 0, 80}, {1, 0, 5}})) << "clipped at top";
  // Row 109 is the match's first row but not its last, so it runs from column 78 to the grid's
  // edge.
  EXPECT_TRUE(eq(spans(match(0, 109, 112, 78, 1)), Spans{{9, 78, 80}})) << "clipped at bottom";
  // Rows 110 and 99 lie just outside the shown rows 100 to 109.
  EXPECT_TRUE(spans(match(0, 110, 110)).empty());
  EXPECT_TRUE(spans(match(0, 99, 99)).empty());
}

TEST(SearchMatches, RevealCentresAMatchOffScreenOnly) {
  // 10 rows shown from 100 of 1,000.
  EXPECT_EQ(reveal_top(105, 105, 100, 10, 1000), std::nullopt) << "on screen";
  // The match's last row is the first one shown, and that is enough to leave the viewport alone.
  EXPECT_EQ(reveal_top(95, 100, 100, 10, 1000), std::nullopt) << "partly on screen";
  EXPECT_EQ(reveal_top(500, 500, 100, 10, 1000), 495u);
  // Row 2 has fewer than the 5 rows above it that centring asks for, so the top stops at 0.
  EXPECT_EQ(reveal_top(2, 2, 100, 10, 1000), 0u) << "not above the top";
  // Centring gives 993, but 1,000 rows with 10 shown allow 990 at most.
  EXPECT_EQ(reveal_top(998, 998, 100, 10, 1000), 990u) << "not past the end";
  EXPECT_EQ(reveal_top(5, 5, 100, 0, 1000), std::nullopt) << "nothing shown";
}

}  // namespace
}  // namespace vexa::app
