/*
 * Shortens shaped text to a column budget by choosing whole cells and adding marker cells. Each
 * public fitting function first asks trivial_fit, which settles the cases that need no cut. The
 * four ellipsize functions then count the cells that fit from one end, with room reserved for the
 * marker, while the window function works out a cut on the left and a limit on the right. Cells
 * are never split, so a result can be narrower than the width when a wide cell does not fit.
 */
#include "render/chrome_fit.h"

#include <algorithm>

namespace vexa::render {
namespace {

std::uint32_t columns_of(const ChromeCell& cell) { return std::max<std::uint16_t>(cell.width, 1); }

// The common rules: nothing for width 0 or no cells, a copy when the cells fit.
std::optional<ChromeText> trivial_fit(std::span<const ChromeCell> cells, std::uint16_t width) {
  // An empty text is a finished answer here; only nullopt tells the caller that it has to cut.
  if (width == 0 || cells.empty()) return ChromeText{};
  if (cells_width(cells) <= width) return ChromeText(cells.begin(), cells.end());
  return std::nullopt;
}

// How many cells from the front fit with `reserve` columns kept free after them.
std::size_t fitting_from_front(std::span<const ChromeCell> cells, std::uint32_t width,
                               std::uint32_t reserve) {
  std::uint32_t sum = 0;
  std::size_t n = 0;
  for (const ChromeCell& cell : cells) {
    sum += columns_of(cell);
    // Stops at the first cell that does not fit, even if a narrower one follows, so the kept cells
    // are an unbroken run. Widths 2, 2, 2 in 5 columns with 1 reserved keep two cells: 4 + 1 fits,
    // 6 + 1 does not.
    if (sum + reserve > width) break;
    ++n;
  }
  return n;
}

std::size_t fitting_from_back(std::span<const ChromeCell> cells, std::uint32_t width,
                              std::uint32_t reserve) {
  std::uint32_t sum = 0;
  std::size_t n = 0;
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    // Summed from the last cell backwards, so the count is that of a suffix.
    sum += columns_of(*it);
    if (sum + reserve > width) break;
    ++n;
  }
  return n;
}

}  // namespace

ChromeCell ellipsis_cell() { return {terminal::SmallText("\u2026"), 1, kCellPlain}; }

ChromeText dot_cells(std::size_t n) {
  return ChromeText(n, ChromeCell{terminal::SmallText("."), 1, kCellPlain});
}

ChromeText ellipsize_chrome_cells(std::span<const ChromeCell> cells, std::uint16_t width) {
  if (auto fit = trivial_fit(cells, width)) return std::move(*fit);
  // At width 1 the reserve takes the only column, no cell is kept and the ellipsis stands alone.
  const std::size_t kept = fitting_from_front(cells, width, 1);
  ChromeText out(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(kept));
  out.push_back(ellipsis_cell());
  return out;
}

ChromeText ellipsize_chrome_cells_front(std::span<const ChromeCell> cells, std::uint16_t width) {
  if (auto fit = trivial_fit(cells, width)) return std::move(*fit);
  const std::size_t kept = fitting_from_back(cells, width, 1);
  ChromeText out{ellipsis_cell()};
  out.insert(out.end(), cells.end() - static_cast<std::ptrdiff_t>(kept), cells.end());
  return out;
}

ChromeText ellipsize_chrome_cells_dots(std::span<const ChromeCell> cells, std::uint16_t width) {
  if (auto fit = trivial_fit(cells, width)) return std::move(*fit);
  const std::uint16_t dots = std::min<std::uint16_t>(width, 3);
  const std::size_t kept = fitting_from_front(cells, width, dots);
  // A first cell of width 3 in 5 columns needs 3 + 3, so five dots fill the space instead. Below
  // width 4 the dots already take the full width.
  if (kept == 0 && width >= 4) return dot_cells(width);
  ChromeText out(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(kept));
  const ChromeText tail = dot_cells(dots);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

ChromeText ellipsize_chrome_cells_front_dots(std::span<const ChromeCell> cells,
                                             std::uint16_t width) {
  if (auto fit = trivial_fit(cells, width)) return std::move(*fit);
  const std::uint16_t dots = std::min<std::uint16_t>(width, 3);
  const std::size_t kept = fitting_from_back(cells, width, dots);
  // Here it is the last cell that did not fit beside the dots.
  if (kept == 0 && width >= 4) return dot_cells(width);
  ChromeText out = dot_cells(dots);
  out.insert(out.end(), cells.end() - static_cast<std::ptrdiff_t>(kept), cells.end());
  return out;
}

ChromeText window_chrome_cells(std::span<const ChromeCell> cells, std::uint16_t offset,
                               std::uint16_t width) {
  if (auto fit = trivial_fit(cells, width)) return std::move(*fit);
  // At width 1 a leading ellipsis would leave `room` at 0, and the `room - 1` below would wrap
  // around to a huge limit.
  if (width == 1) return {ellipsis_cell()};
  const std::uint32_t total = cells_width(cells);
  // The largest cut leaves width - 1 columns, the rest going to the leading ellipsis. With 20
  // one-column cells, width 8 and offset 15, the cut is 13 and the last 7 cells show.
  const std::uint32_t cut =
      std::min<std::uint32_t>(total > width - 1u ? total - (width - 1u) : 0, offset);
  const std::uint32_t front = cut > 0 ? 1 : 0;
  const std::uint32_t remaining = total > cut ? total - cut : 0;
  const std::uint32_t room = width - front;
  // One column is given up for the trailing ellipsis only when text remains beyond the room. With
  // the same 20 cells at offset 5, 15 remain for a room of 7, so 6 cells stand between two
  // ellipses.
  const std::uint32_t limit = remaining > room ? room - 1 : room;
  ChromeText out;
  if (front) out.push_back(ellipsis_cell());
  std::uint32_t end = 0;
  std::uint32_t kept = 0;
  for (const ChromeCell& cell : cells) {
    end += columns_of(cell);
    if (end <= cut) continue;
    if (kept + columns_of(cell) > limit) break;
    kept += columns_of(cell);
    out.push_back(cell);
  }
  if (remaining > room) out.push_back(ellipsis_cell());
  return out;
}

}  // namespace vexa::render
