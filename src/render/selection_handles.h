// Text selections in page text: the highlight of the selected cells of a block of lines, the two
// touch handles (a thin bar at each end, a round knob above the start and below the end) and the
// word a tap selects. Positions count rows from the block's first line; the far end is exclusive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/button_chips.h"
#include "render/ui_palette.h"

namespace vexa::render {

// clamp(0.9 x row height, 12, 56).
[[nodiscard]] float selection_knob_size(float row_height);
// clamp(0.14 x cell width, 2, 4).
[[nodiscard]] float selection_bar_width(float cell_width);
// The accent with its alpha kept between 0.78 and 1.
[[nodiscard]] Rgba selection_handle_color(const UiPalette& palette);

struct TextSelection {
  SelectionEnd start;
  SelectionEnd end;
};

// Where a block of lines is drawn: `top` is the y of line `first_row`.
struct TextBlock {
  std::uint32_t first_row = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t cell_width = 1;
  std::uint32_t row_height = 1;
};

// The bar and the knob of one handle; none when its row is not among the `visible_rows` lines.
[[nodiscard]] std::optional<std::pair<ColorSpan, ColorSpan>> selection_handle_spans(
    SelectionEnd at, bool is_end, const TextBlock& block, std::uint32_t visible_rows, Rgba color);

// The highlight of the selection over the given lines (in the accent tint), then with
// `show_handles` the handles of the ends that are among them. The ends may come in either order.
[[nodiscard]] std::vector<ColorSpan> text_selection_spans(const UiPalette& palette, const TextSelection& selection,
                                                          std::span<const std::string_view> lines,
                                                          const TextBlock& block, bool show_handles);

// The columns [start, end) of the word around `column`: a run of letters, digits and "-./:_"
// (so paths and addresses go whole); another character alone; (column, column) past the end.
[[nodiscard]] std::pair<std::uint16_t, std::uint16_t> selection_word_at(std::string_view line, std::uint16_t column);

}  // namespace vexa::render
