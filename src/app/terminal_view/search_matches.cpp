/*
 * Works out which match to select, which of its cells to paint and where to scroll to bring it
 * into view. Rows are 64-bit and count from the top of the scrollback until match_visible_spans()
 * turns them into viewport rows. choose_search_match() asks for those same spans to tell whether a
 * match is on screen, so one without a cell to paint does not count as visible.
 */
#include "app/terminal_view/search_matches.h"

#include <algorithm>

namespace vexa::app {

namespace {

std::uint64_t middle_row(const terminal::SearchMatch& match) {
  const std::uint64_t start = match.start_row.value;
  const std::uint64_t end = match.end_row.value;
  // An end before the start counts as the start row alone. Halving the difference avoids an
  // overflowing sum: rows 98 to 101 give 99.
  return end < start ? start : start + (end - start) / 2;
}

// The values are unsigned, so the smaller is taken from the larger to keep the result from
// wrapping.
std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::vector<render::CellSpan> match_visible_spans(const terminal::SearchMatch& match,
                                                  const SearchViewport& viewport) {
  std::vector<render::CellSpan> spans;
  const std::uint64_t top = viewport.top;
  // The last row is inclusive: 10 rows from 100 end at 109. The test for zero rows keeps the
  // subtraction from going below 0.
  const std::uint64_t last = top + (viewport.rows > 0 ? viewport.rows - 1u : 0u);
  const std::uint64_t start = match.start_row.value;
  const std::uint64_t end = match.end_row.value;
  if (viewport.rows == 0 || end < top || start > last) return spans;
  for (std::uint64_t row = std::max(start, top); row <= std::min(end, last); ++row) {
    const std::uint16_t first =
        row == start ? std::min(match.start_col.value, viewport.columns) : std::uint16_t{0};
    std::uint16_t stop = viewport.columns;
    if (row == end) {
      // The match's end column is inclusive and the span's is exclusive, hence the added 1. Column
      // 0xFFFF is passed on as it is, since adding 1 would wrap to 0 in 16 bits and the row would
      // be lost.
      stop = match.end_col.value == 0xFFFF
                 ? std::uint16_t{0xFFFF}
                 : std::min<std::uint16_t>(static_cast<std::uint16_t>(match.end_col.value + 1),
                                           viewport.columns);
    }
    // A start column at or past the grid's width leaves nothing to paint on that row.
    if (first < stop) spans.push_back({static_cast<std::uint16_t>(row - top), first, stop});
  }
  return spans;
}

std::optional<std::uint64_t> choose_search_match(std::span<const terminal::SearchMatch> visible,
                                                  std::span<const terminal::SearchMatch> all,
                                                  const SearchViewport& viewport) {
  const std::uint64_t below_middle = viewport.rows > 0 ? viewport.rows - 1u : 0u;
  const std::uint64_t centre = viewport.top + below_middle / 2;
  const std::uint64_t bottom = viewport.top + below_middle;
  const terminal::SearchMatch* best = nullptr;
  for (const terminal::SearchMatch& match : visible) {
    if (match_visible_spans(match, viewport).empty()) continue;
    const std::uint64_t mid = middle_row(match);
    if (best == nullptr) {
      best = &match;
      continue;
    }
    const std::uint64_t d = distance(mid, centre);
    const std::uint64_t best_d = distance(middle_row(*best), centre);
    // With the centre at 104, middles 102 and 106 tie and 106 wins in either order. Any other tie
    // keeps the earlier match.
    if (d < best_d || (d == best_d && mid >= centre && middle_row(*best) < centre)) best = &match;
  }
  if (best != nullptr) return best->index;
  if (all.empty()) return std::nullopt;
  const terminal::SearchMatch* below = nullptr;
  const terminal::SearchMatch* topmost = nullptr;
  for (const terminal::SearchMatch& match : all) {
    const std::uint64_t mid = middle_row(match);
    // The whole list is scanned for the smallest row below the viewport, so it need not be sorted.
    if (mid > bottom && (below == nullptr || mid < middle_row(*below))) below = &match;
    if (topmost == nullptr || mid < middle_row(*topmost)) topmost = &match;
  }
  return (below != nullptr ? below : topmost)->index;
}

std::optional<std::uint64_t> reveal_top(std::uint64_t start, std::uint64_t end,
                                        std::uint64_t offset, std::uint64_t visible,
                                        std::uint64_t total) {
  if (visible == 0) return std::nullopt;
  const std::uint64_t bottom = offset + visible - 1;
  if (end >= offset && start <= bottom) return std::nullopt;
  const std::uint64_t middle = end < start ? start : start + (end - start) / 2;
  // Half the viewport goes above the match: row 500 with 10 rows visible gives 495. A row nearer
  // the top than that gives 0 instead of wrapping.
  const std::uint64_t centred = middle > visible / 2 ? middle - visible / 2 : 0;
  const std::uint64_t top = std::min(centred, total > visible ? total - visible : 0);
  if (top == offset) return std::nullopt;
  return top;
}

}  // namespace vexa::app
