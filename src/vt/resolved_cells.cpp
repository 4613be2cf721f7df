/*
 * Turns viewport rows into lists of drawable cells with final RGB colours. The region is clamped
 * to the screen, then each row is read into one shared line buffer and resolved cell by cell,
 * skipping cells that would show nothing. The default colours are swapped for reverse video before
 * any row is read, so a cell's own inverse works on top of that swap.
 */
#include "vt/resolved_cells.h"

#include <algorithm>
#include <utility>

#include "vt/terminal.h"

namespace vexa::vt {

namespace {

struct Defaults {
  Rgb foreground;
  Rgb background;
};

Rgb resolve(const Colors& colors, const Color& color, const Rgb& fallback, bool bold) {
  switch (color.kind) {
    // Here r is a palette index, not a red level: bold with r = 1 reads entry 9, while r = 9 stays
    // at 9.
    case Color::Kind::palette:
      // Bold text in one of the eight base colours takes its bright variant, as the panes draw it.
      return colors.palette[bold && color.r < 8 ? color.r + 8 : color.r];
    case Color::Kind::rgb:
      return {color.r, color.g, color.b};
    case Color::Kind::default_color:
      break;
  }
  return fallback;
}

void resolve_row(const Terminal& terminal, const Defaults& defaults, const LineCells& line,
                 const CellRegion& region, ResolvedRow& row) {
  const Colors& colors = terminal.colors();
  // The line may end before the region does: with left 10, cols 5 and 12 cells, x runs over 10 and
  // 11, giving columns 0 and 1.
  const std::size_t end = std::min<std::size_t>(
      line.cells.size(), std::size_t{region.left.value} + region.cols.value);
  for (std::size_t x = region.left.value; x < end; ++x) {
    const Cell& cell = line.cells[x];
    if (cell.has(Cell::spacer)) continue;
    const Style& style = line.style(cell);
    const bool inverse = (style.flags & attr::inverse) != 0;
    const bool bold = (style.flags & attr::bold) != 0;
    const Color& fg_ref = inverse ? style.bg : style.fg;
    const Color& bg_ref = inverse ? style.fg : style.bg;
    // The fallbacks swap along with the references, so an inverse cell with no colours set draws
    // the default background colour on the default foreground.
    const Rgb& fg_default = inverse ? defaults.background : defaults.foreground;
    const Rgb& bg_default = inverse ? defaults.foreground : defaults.background;
    // An inverse cell counts even when both its colours are defaults, because its background then
    // differs from the region's.
    const bool own_background = inverse || bg_ref.kind != Color::Kind::default_color;
    const bool concealed = (style.flags & attr::invisible) != 0;
    const bool text = !concealed && !cell.empty() && cell.cp() != U' ' && !cell.has(Cell::spacer_head);
    const bool decorated = !concealed && (style.underline != Underline::none ||
                                          (style.flags & attr::strikethrough) != 0);
    // A blank cell with an underline passes this test and is listed with cp 0.
    if (!text && !own_background && !decorated) continue;
    const auto column = static_cast<std::uint16_t>(x - region.left.value);
    ResolvedCell& out = row.cells.emplace_back();
    out.cp = text ? cell.cp() : 0;
    out.fg = resolve(colors, fg_ref, fg_default, bold);
    out.bg = resolve(colors, bg_ref, bg_default, false);
    out.column = column;
    out.width = cell.has(Cell::wide) ? 2 : 1;
    out.own_background = own_background;
    out.flags = static_cast<std::uint16_t>(style.flags & ~attr::inverse);
    out.underline = concealed ? Underline::none : style.underline;
    if (text && cell.has(Cell::grapheme)) {
      // The tail is looked up by the line's column x but stored under the region's column,
      // matching the cell's.
      if (const std::u32string* tail = line.tail(static_cast<std::uint16_t>(x))) {
        row.tails.emplace_back(column, *tail);
      }
    }
  }
}

}  // namespace

void read_resolved_region(const Terminal& terminal, const CellRegion& region, ResolvedRegion& out) {
  // Reverse video (DECSCNM) swaps the defaults; cells with colours of their own keep them.
  Defaults defaults{terminal.colors().foreground, terminal.colors().background};
  if (terminal.reverse_video()) std::swap(defaults.foreground, defaults.background);
  out.background = defaults.background;
  const std::uint32_t screen_rows = terminal.rows().value;
  // Clamping top first keeps the subtraction below from wrapping: on 24 rows, top 20 with 10 rows
  // gives 4, and top 30 gives 0.
  const std::uint32_t top = std::min(region.top.value, screen_rows);
  const std::uint32_t count = std::min(region.rows.value, screen_rows - top);
  out.rows.resize(count);
  LineCells line;
  for (std::uint32_t i = 0; i < count; ++i) {
    ResolvedRow& row = out.rows[i];
    row.y = static_cast<std::uint16_t>(i);
    // Rows kept by the resize still hold the previous call's cells, and resolve_row only appends.
    row.cells.clear();
    row.tails.clear();
    terminal.read_viewport_row(Row(top + i), line);
    resolve_row(terminal, defaults, line, region, row);
  }
}

}  // namespace vexa::vt
