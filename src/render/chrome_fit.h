// Fitting shaped chrome text into a number of columns: cut at the end or at the start behind an
// ellipsis "…" or up to three "." cells, or a window into a longer text with "…" on each hidden
// side. A cell counts max(width, 1) columns; kept cells are copied unchanged, styles included.
// Every operation gives nothing for a width of 0 or an empty text, and a copy when it fits.
#pragma once

#include <cstdint>
#include <span>

#include "render/chrome_text.h"

namespace vexa::render {

// Keeps the start, ending in "…" (the ellipsis alone at width 1).
[[nodiscard]] ChromeText ellipsize_chrome_cells(std::span<const ChromeCell> cells,
                                                std::uint16_t width);
// Keeps the end, starting with "…".
[[nodiscard]] ChromeText ellipsize_chrome_cells_front(std::span<const ChromeCell> cells,
                                                      std::uint16_t width);
// Keeps the start, ending in min(width, 3) dots; all dots when not even the first cell fits
// before them and the width is at least 4.
[[nodiscard]] ChromeText ellipsize_chrome_cells_dots(std::span<const ChromeCell> cells,
                                                     std::uint16_t width);
// The same keeping the end, the dots in front.
[[nodiscard]] ChromeText ellipsize_chrome_cells_front_dots(std::span<const ChromeCell> cells,
                                                           std::uint16_t width);
// The text scrolled `offset` columns in, never further than shows its end behind a leading
// "…"; a "…" on each side where text is hidden. A wide cell cut by the left edge stays whole.
[[nodiscard]] ChromeText window_chrome_cells(std::span<const ChromeCell> cells,
                                             std::uint16_t offset, std::uint16_t width);

// n cells of "." (width 1, plain).
[[nodiscard]] ChromeText dot_cells(std::size_t n);
// One "…" cell.
[[nodiscard]] ChromeCell ellipsis_cell();

}  // namespace vexa::render
