/*
 * Turns keyboard ranges, select all and pending ends into inclusive screen cells, which
 * set_terminal_selection alone hands to the engine and records in engine_copy. Screen rows count
 * from the top of the scrollback, viewport rows from the first row shown, and viewport_top_row
 * converts between them. The point functions need only the grid layout and answer cells as row,
 * then column. Whatever changes the selection or scrolls also sets bits in the session's dirty
 * mask.
 */
#include "app/model/pane_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "terminal/terminal.h"

namespace vexa::app {

namespace {

// Session dirty bits: content, scrollbar, selection, search overlay.
constexpr std::uint32_t kContent = 0x01;
constexpr std::uint32_t kScrollbar = 0x02;
constexpr std::uint32_t kSelection = 0x08;
constexpr std::uint32_t kSearchOverlay = 0x10;

using terminal::ScreenPoint;

ScreenPoint screen_point(std::uint32_t row, std::uint16_t column) {
  return {base::Row(row), base::Col(column)};
}

bool earlier(const ScreenPoint& a, const ScreenPoint& b) {
  return a.row != b.row ? a.row < b.row : a.column < b.column;
}

std::uint32_t saturate_u32(std::uint64_t value) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// At least 1, so that total - 1 in select_all_terminal cannot wrap; without a scrollbar the grid's
// own rows count.
std::uint32_t total_rows(const SelectionTarget& target) {
  const auto bar = target.terminal.scrollbar();
  const std::uint32_t total = bar ? saturate_u32(bar->total) : target.rows;
  return std::max<std::uint32_t>(total, 1);
}

// The inclusive cells of a half-open range; none when it holds no cell.
std::optional<SelectionEnds> cells_of(const KeyboardSelectionRange& range, std::uint16_t columns,
                                      std::uint32_t total) {
  const std::uint64_t cols = columns;
  // A column at or past the width counts as the start of the next row: with 80 columns, (1, 80)
  // and (2, 0) are both 160, so a range between them is empty.
  const auto linear = [&](std::uint32_t row, std::uint16_t column) {
    return row * cols + std::min<std::uint64_t>(column, cols);
  };
  struct Cell {
    std::uint32_t row;
    std::uint16_t column;
  };
  Cell a{range.start_row, range.start_column};
  Cell b{range.end_row, range.end_column};
  const std::uint64_t pa = linear(a.row, a.column);
  const std::uint64_t pb = linear(b.row, b.column);
  // With zero columns every position is 0, so such a grid leaves here and columns - 1 below cannot
  // wrap.
  if (pa == pb) return std::nullopt;
  if (pb < pa) std::swap(a, b);

  Cell start = a;
  // A start past the last cell moves to the next row's first cell; on the last row there is none
  // to move to.
  if (start.column >= columns) {
    if (std::uint64_t{a.row} + 1 >= total) return std::nullopt;
    start = {a.row + 1, 0};
  }
  // The exclusive end steps back one cell: with 80 columns, (3, 5) becomes (3, 4) and (3, 0)
  // becomes (2, 79).
  const std::uint16_t end_column = std::min(b.column, columns);
  Cell end{b.row, 0};
  if (end_column == 0) {
    if (b.row == 0) return std::nullopt;
    end = {b.row - 1, static_cast<std::uint16_t>(columns - 1)};
  } else {
    end.column = static_cast<std::uint16_t>(end_column - 1);
  }
  return SelectionEnds{screen_point(start.row, start.column), screen_point(end.row, end.column)};
}

bool has_scheme(std::string_view uri, std::string_view scheme) {
  const std::size_t colon = uri.find(':');
  // The colon must stand right after the scheme, so https does not pass for http and scheme[i]
  // stays in bounds. The scheme is given in lower case, as only the URI's letters are folded.
  if (colon != scheme.size()) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

}  // namespace

// Without an engine copy a request to clear returns false and leaves the engine alone;
// clear_terminal_selection deals with selections not recorded here.
bool set_terminal_selection(SelectionTarget target, const std::optional<SelectionEnds>& request) {
  PaneSelection& state = target.selection;
  if (state.engine_copy) {
    if (!request) {
      target.terminal.clear_selection();
    } else if (*request == *state.engine_copy) {
      return false;
    }
  } else if (!request) {
    return false;
  }
  if (request) {
    ScreenPoint start = request->first;
    ScreenPoint end = request->second;
    if (earlier(end, start)) std::swap(start, end);
    // When the engine refuses, the copy keeps its old value and no dirty bit is set.
    if (!target.terminal.set_selection(start, end)) return false;
  }
  // Kept in the order given, not the sorted one, so that repeating a backward request compares
  // equal above.
  state.engine_copy = request;
  target.dirty |= kSelection;
  return true;
}

bool clear_terminal_selection(SelectionTarget target, bool reset_gesture) {
  if (reset_gesture) target.terminal.gesture_reset();
  PaneSelection& state = target.selection;
  if (state.keyboard || state.engine_copy) {
    state.keyboard.reset();
    return set_terminal_selection(target, std::nullopt);
  }
  // No copy is recorded, but the engine may still hold a selection of its own, which
  // set_terminal_selection would pass over.
  if (!target.terminal.selection()) return false;
  target.terminal.clear_selection();
  target.dirty |= kSelection;
  return true;
}

bool select_terminal_range(SelectionTarget target, const KeyboardSelectionRange& range) {
  const std::optional<SelectionEnds> cells = cells_of(range, target.columns, total_rows(target));
  PaneSelection& state = target.selection;
  // The cells are compared too, because the same range can cover others after a resize: an end
  // column of 80 means last cell 79 in 80 columns, but 39 in 40.
  if (state.keyboard == range && state.engine_copy == cells) return false;
  target.terminal.gesture_reset();
  // Recorded even when the range holds no cell; the call below then clears the selection given
  // earlier.
  state.keyboard = range;
  return set_terminal_selection(target, cells);
}

bool select_all_terminal(SelectionTarget target) {
  if (target.terminal.alternate_screen_active() || target.terminal.mouse_tracking()) return false;
  if (target.columns == 0) return false;
  const std::uint32_t total = total_rows(target);
  // The end column is one past the last cell: 100 rows of 80 columns give {0, 0, 99, 80}, which
  // cells_of turns into (0, 0) to (99, 79).
  return select_terminal_range(target, {0, 0, total - 1, target.columns});
}

bool apply_pending_selection(SelectionTarget target, const std::optional<SelectionEnds>& pending) {
  // Nothing pending leaves the current selection alone, whereas passing none on would clear it.
  if (!pending) return false;
  target.selection.keyboard.reset();
  return set_terminal_selection(target, pending);
}

std::uint32_t viewport_top_row(const terminal::Terminal& terminal) {
  const auto bar = terminal.scrollbar();
  return bar ? saturate_u32(bar->offset) : 0;
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor_cell(
    const terminal::Terminal& terminal) {
  const auto cursor = terminal.cursor_position();
  if (!cursor) return std::nullopt;
  // The cursor is on the page, whose rows a 16-bit count holds.
  return std::pair{cursor->first.value, static_cast<std::uint16_t>(cursor->second.value)};
}

std::int64_t scroll_terminal_by(SelectionTarget target, std::int64_t rows, bool search_active,
                                bool selection_shown) {
  if (rows == 0) return 0;
  const auto before = target.terminal.scrollbar();
  target.terminal.scroll_viewport(terminal::ScrollTarget::DeltaRows, rows);
  const auto after = target.terminal.scrollbar();
  // The answer is measured from the offsets, not taken from the request: asked for -10 but moved
  // from offset 3 to 0, it is -3. Without movement no bit is set.
  if (!before || !after || before->offset == after->offset) return 0;
  target.dirty |= kContent | kScrollbar | (search_active ? kSearchOverlay : 0);
  if (selection_shown) target.dirty |= kSelection;
  return static_cast<std::int64_t>(after->offset) - static_cast<std::int64_t>(before->offset);
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> pane_cell_at(const render::GridLayout& pane,
                                                                    double x, double y) {
  if (pane.cell_width == 0 || pane.cell_height == 0) return std::nullopt;
  const double left = static_cast<double>(pane.x) + pane.pad_left;
  const double top = static_cast<double>(pane.y) + pane.pad_top;
  // Written as negated comparisons so that a NaN coordinate is refused as well.
  if (!(x >= left) || !(y >= top)) return std::nullopt;
  // Capped before the cast, since converting a double too large for 16 bits is undefined. With
  // left 10 and cells 8 wide, x = 30 gives column 2.
  const double column = std::min(std::floor((x - left) / pane.cell_width), 65535.0);
  const double row = std::min(std::floor((y - top) / pane.cell_height), 65535.0);
  if (column >= pane.columns || row >= pane.rows) return std::nullopt;
  return std::pair{static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column)};
}

std::pair<std::uint16_t, std::uint16_t> pane_nearest_cell(const render::GridLayout& pane, double x,
                                                          double y) {
  const auto clamp_index = [](double offset, std::uint32_t size, std::uint16_t count) {
    // An empty grid must leave here, since clamp needs an upper bound that is not below 0.
    // Otherwise, with 80 cells of size 8, offset -5 gives 0 and offset 700 gives 79.
    if (size == 0 || count == 0) return std::uint16_t{0};
    const double index = std::floor(offset / size);
    return static_cast<std::uint16_t>(std::clamp(index, 0.0, double(count - 1)));
  };
  const double left = double(pane.x) + pane.pad_left;
  const double top = double(pane.y) + pane.pad_top;
  return {clamp_index(y - top, pane.cell_height, pane.rows),
          clamp_index(x - left, pane.cell_width, pane.columns)};
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> pane_cell_near(const render::GridLayout& pane,
                                                                      double x, double y) {
  if (pane.cell_width == 0 || pane.cell_height == 0 || pane.columns == 0 || pane.rows == 0) {
    return std::nullopt;
  }
  const double left = pane.x;
  const double top = pane.y;
  // The left and top edges belong to the pane, the right and bottom ones do not, so adjoining
  // panes never both take a point.
  if (!(x >= left && x < left + pane.width && y >= top && y < top + pane.height)) {
    return pane_cell_at(pane, x, y);  // a grid may be given without its pane's size
  }
  return pane_nearest_cell(pane, x, y);
}

LocalPoint terminal_local_point(const render::GridLayout& pane, double x, double y, bool touch,
                                double scale) {
  LocalPoint local{static_cast<float>(x - pane.x), static_cast<float>(y - pane.y)};
  if (!touch) return local;
  // The edge zone is 36 pixels at scale 1 or below and 72 at scale 2.
  const double margin = std::max(36.0, std::round(std::max(scale, 1.0) * 36.0));
  // The bottom of the grid, not of the pane, computed in 64 bits so the product cannot overflow.
  // With pad_top 4 and 40 rows of 20 it is 804, so at scale 1 any y from 768 on becomes 804.
  const std::uint64_t bottom =
      std::min<std::uint64_t>(pane.pad_top + std::uint64_t{pane.rows} * pane.cell_height,
                              std::numeric_limits<std::uint32_t>::max());
  if (bottom == 0) return local;
  if (local.y <= margin) {
    local.y = 0;
  } else if (local.y >= static_cast<double>(bottom) - margin) {
    local.y = static_cast<float>(bottom);
  }
  return local;
}

std::optional<std::string> hyperlink_at_cell(const terminal::Terminal& terminal,
                                             std::uint16_t viewport_row, std::uint16_t column) {
  const ScreenPoint point = screen_point(viewport_top_row(terminal) + viewport_row, column);
  auto uri = terminal.hyperlink_at(point);
  if (!uri || !(has_scheme(*uri, "http") || has_scheme(*uri, "https"))) return std::nullopt;
  return uri;
}

std::vector<render::CellSpan> link_spans_at(const terminal::Terminal& terminal, std::uint16_t viewport_row,
                                            std::uint16_t column, const std::string& uri) {
  const session::TerminalSize size = terminal.size();
  const std::uint32_t top = viewport_top_row(terminal);
  const auto carries = [&](std::uint16_t row, std::uint16_t col) {
    // Compares the link text, so neighbouring cells with equal URIs join into one span; a cell
    // without a link never matches.
    return terminal.hyperlink_at(screen_point(top + row, col)) == uri;
  };
  // Grows a half-open span both ways from a cell taken to carry the link; callers check that cell
  // first, except for the starting one.
  const auto row_span = [&](std::uint16_t row, std::uint16_t from) {
    render::CellSpan span{row, from, static_cast<std::uint16_t>(from + 1)};
    while (span.first > 0 && carries(row, span.first - 1)) --span.first;
    while (span.end < size.columns && carries(row, span.end)) ++span.end;
    return span;
  };
  std::vector<render::CellSpan> spans{row_span(viewport_row, column)};
  // Goes up while the top span starts at column 0 and the row above ends in the link. With 80
  // columns, a link from (4, 70) to (5, 10) hit on row 5 gives {5, 0, 11}, then {4, 70, 80} in
  // front, so spans stay in row order.
  for (std::uint16_t added = 0; added < kLinkWrapRows && spans.front().first == 0 && spans.front().row > 0 &&
                                size.columns > 0 && carries(spans.front().row - 1, size.columns - 1);
       ++added) {
    spans.insert(spans.begin(), row_span(spans.front().row - 1, size.columns - 1));
  }
  // The same downwards, with its own count of added rows; the row check keeps it inside the
  // viewport.
  for (std::uint16_t added = 0; added < kLinkWrapRows && spans.back().end == size.columns &&
                                spans.back().row + 1 < size.rows && carries(spans.back().row + 1, 0);
       ++added) {
    spans.push_back(row_span(spans.back().row + 1, 0));
  }
  return spans;
}

}  // namespace vexa::app
