// Which search match the find bar selects first, and the cells of a match the viewport shows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/shape_quads.h"
#include "terminal/input_records.h"

namespace vexa::app {

// The viewport: its top row (counted from the top of the scrollback) and its grid.
struct SearchViewport {
  std::uint64_t top = 0;
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
};

// One span per viewport row the match covers, rows counted from the viewport's top; empty
// when none is on screen.
[[nodiscard]] std::vector<render::CellSpan> match_visible_spans(const terminal::SearchMatch& match,
                                                                const SearchViewport& viewport);

// The match nearest the viewport's middle row among those on screen (at equal distance the
// one at or below the middle); with none on screen the first one below it, else the topmost.
// `all` is read only when no viewport match is visible.
[[nodiscard]] std::optional<std::uint64_t> choose_search_match(
    std::span<const terminal::SearchMatch> visible, std::span<const terminal::SearchMatch> all,
    const SearchViewport& viewport);

// The viewport top that centres rows [start, end] when none of them is on screen (clamped to
// the scrollback); none when part of the match shows already.
[[nodiscard]] std::optional<std::uint64_t> reveal_top(std::uint64_t start, std::uint64_t end,
                                                      std::uint64_t offset, std::uint64_t visible,
                                                      std::uint64_t total);

}  // namespace vexa::app
