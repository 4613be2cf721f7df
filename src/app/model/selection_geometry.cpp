/*
 * Converts between a terminal selection, held as scrollback rows and columns, and pixels in a
 * pane. The parameter top is the scrollback row shown on the pane's first line, so row - top is a
 * line of the view. Functions that take a selection put its ends in reading order first, as a drag
 * may run backwards. Drawing and hit testing get handle positions from the same placement
 * function, so a handle is grabbed where it is seen. Nothing is stored between calls.
 */
#include "app/model/selection_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/selection_handles.h"
#include "render/shape_quads.h"

namespace vexa::app {

namespace {

// Pairs compare by row, then column, which is reading order: row 5, column 70 comes before row 6,
// column 2.
std::pair<std::uint64_t, std::uint32_t> key(const terminal::ScreenPoint& p) {
  return {p.row.value, p.column.value};
}

float grid_left(const render::GridLayout& pane) { return float(pane.x) + float(pane.pad_left); }
float grid_top(const render::GridLayout& pane) { return float(pane.y) + float(pane.pad_top); }

// The cell under a point as (row of the scrollback, column); none off the grid.
std::optional<std::pair<std::uint64_t, std::uint32_t>> cell_under(const render::GridLayout& pane,
                                                                  std::uint64_t top, float x,
                                                                  float y) {
  // The cell sizes are divisors below.
  if (pane.cell_width == 0 || pane.cell_height == 0) return std::nullopt;
  const float left = grid_left(pane);
  const float up = grid_top(pane);
  // Written as negated comparisons so that a NaN coordinate is rejected too.
  if (!(x >= left) || !(y >= up)) return std::nullopt;
  // The right and bottom edges are exclusive: with left 4 and 80 columns of 10 pixels, x = 803 is
  // in column 79 and x = 804 is off the grid.
  if (x >= left + float(pane.columns) * float(pane.cell_width)) return std::nullopt;
  if (y >= up + float(pane.rows) * float(pane.cell_height)) return std::nullopt;
  const auto column = std::min(std::floor((x - left) / float(pane.cell_width)), 65535.0f);
  const auto row = std::min(std::floor((y - up) / float(pane.cell_height)), 65535.0f);
  // Float division can round up to the column or row count just inside the edge, so the result is
  // checked again.
  if (column >= float(pane.columns) || row >= float(pane.rows)) return std::nullopt;
  return std::pair{top + std::uint64_t(row), std::uint32_t(column)};
}

}  // namespace

terminal::Selection ordered(const terminal::Selection& selection) {
  if (key(selection.end) < key(selection.start)) return {selection.end, selection.start};
  return selection;
}

bool point_in_selection(const std::optional<terminal::Selection>& selection,
                        const render::GridLayout& pane, std::uint64_t top, float x, float y) {
  if (!selection) return false;
  const auto cell = cell_under(pane, top, x, y);
  if (!cell) return false;
  const terminal::Selection s = ordered(*selection);
  // Both ends are included, and the rows between them count in full. From row 5, column 70 to row
  // 7, column 3, the cell at row 6, column 0 is inside and row 5, column 10 is not.
  return key(s.start) <= *cell && *cell <= key(s.end);
}

// The band spans the visible selected rows plus one knob size above and below, with width 0 at the
// given x. With top 100, 24 rows of 20 pixels, a grid starting at y 0 and a knob of 10, a
// selection of rows 98 to 102 gives y 0 and height 40 + 20 + 10 = 70.
std::optional<render::PixelRect> selection_band(const std::optional<terminal::Selection>& selection,
                                                const render::GridLayout& pane, std::uint64_t top,
                                                float x) {
  // Without rows, the unsigned rows - 1 arithmetic below would wrap.
  if (!selection || pane.rows == 0) return std::nullopt;
  const terminal::Selection s = ordered(*selection);
  const std::uint64_t first = s.start.row.value;
  const std::uint64_t last = s.end.row.value;
  const std::uint64_t bottom_row = top + pane.rows - 1;
  if (last < top || first > bottom_row) return std::nullopt;
  const auto h = float(pane.cell_height);
  const float k = render::selection_knob_size(h);
  const auto top_view = float(std::min<std::uint64_t>(first > top ? first - top : 0, pane.rows - 1));
  const auto bottom_view = float(std::min<std::uint64_t>(last - top, pane.rows - 1));
  const double band_y = std::max<double>(top_view * h + grid_top(pane) - k, 0.0);
  // Measured from the clamped band_y, so cutting the band at the window's top shortens it and
  // leaves its bottom in place.
  const double height = std::ceil(bottom_view * h + grid_top(pane) + h + k - band_y);
  return render::PixelRect{render::trunc_to_u32(std::max(x, 0.0f)), render::trunc_to_u32(band_y),
                           0, render::trunc_to_u32(height)};
}

// True when the point is nearer the later end, false for the earlier one and for a tie. With both
// ends in view the halfway pixel decides: on a single row with columns 2 to 5 selected, 10-pixel
// cells and left 0, the edges are 20 and 60, so x = 41 picks the later end and x = 40 the earlier.
bool drag_later_end(const terminal::Selection& selection, const render::GridLayout& pane,
                    std::uint64_t top, std::uint64_t rows, float x, float y) {
  const terminal::Selection s = ordered(selection);
  const std::uint64_t first = s.start.row.value;
  const std::uint64_t last = s.end.row.value;
  const auto in_view = [&](std::uint64_t row) { return row >= top && row < top + pane.rows; };
  if (in_view(first) && in_view(last)) {
    const auto w = float(pane.cell_width);
    const auto h = float(pane.cell_height);
    const float ax = grid_left(pane) + w * float(std::min<std::uint32_t>(s.start.column.value, pane.columns));
    const float ay = grid_top(pane) + float(first - top) * h;
    // The end column is included in the selection, so its edge is the right side of that cell.
    const float bx = grid_left(pane) + w * float(std::min<std::uint32_t>(s.end.column.value + 1u, pane.columns));
    const float by = grid_top(pane) + float(last - top + 1) * h;
    if (first == last) return x > (ax + bx) / 2.0f;
    return y > (ay + by) / 2.0f;
  }
  // With an end out of view, distance is counted in cells along the text. At width 80, a selection
  // from row 10, column 0 to row 20, column 9 runs from 800 to 1610; a point at row 18, column 5
  // is 1445, nearer the later end.
  const std::uint64_t width = std::max<std::uint16_t>(pane.columns, 1);
  const auto index = [&](std::uint64_t row, std::uint64_t column) {
    return double(std::min(row, rows)) * double(width) + double(column);
  };
  const auto cell = cell_under(pane, top, x, y);
  // A point off the grid takes the earlier end's index, its distance there is 0, and the answer is
  // false.
  const double at = cell ? index(cell->first, cell->second) : index(first, s.start.column.value);
  const double earlier = index(first, s.start.column.value);
  const double after_later = index(last, s.end.column.value) + 1.0;
  return std::abs(at - after_later) < std::abs(at - earlier);
}

namespace {

// The column is a cell boundary, so it may equal pane.columns, the right edge of the grid. No
// place is given for a row out of view.
std::optional<HandlePlace> selection_handle_place(const render::GridLayout& pane,
                                                  std::uint64_t top, std::uint64_t row,
                                                  std::uint32_t column, bool is_end) {
  if (row < top || row - top >= pane.rows) return std::nullopt;
  HandlePlace at;
  at.height = float(pane.cell_height);
  at.x = std::round(float(std::min<std::uint32_t>(column, pane.columns)) * float(pane.cell_width) +
                    grid_left(pane));
  at.row_top = float(row - top) * at.height + grid_top(pane);
  const float row_bottom = at.row_top + at.height;
  at.knob = render::selection_knob_size(at.height);
  const float r = at.knob / 2.0f;
  const auto area_top = float(pane.y);
  const float area_bottom = float(pane.y) + float(pane.height);
  // The end's knob hangs below its row and the start's sits above, each changing sides when the
  // pane lacks room. In a pane from y 0 to 480 with rows of 20 and a knob of 10, an end on the row
  // at 460 gets its knob centre at 455, and a start on the row at 0 gets 25.
  at.knob_y = is_end ? (area_bottom >= row_bottom + at.knob ? row_bottom + r
                                                            : std::max(at.row_top - r, area_top + r))
                     : (at.row_top - at.knob >= area_top ? at.row_top - r
                                                         : std::min(row_bottom + r, area_bottom - r));
  return at;
}

}  // namespace

// Gives the distance from the handle's axis when the point is within its touch area, so that the
// caller can choose between two handles that overlap.
std::optional<float> selection_handle_hit(const render::GridLayout& pane, std::uint64_t top,
                                          std::uint64_t row, std::uint32_t column, bool is_end,
                                          float reach, float x, float y) {
  const std::optional<HandlePlace> at = selection_handle_place(pane, top, row, column, is_end);
  if (!at) return std::nullopt;
  const float hx = at->x;
  const float row_top = at->row_top;
  const float row_bottom = row_top + at->height;
  const float r = at->knob / 2.0f;
  const float centre = at->knob_y;
  if (!(std::abs(x - hx) <= reach / 2.0f)) return std::nullopt;
  const float lo = std::min(row_top, centre - r);
  const float hi = std::max(row_bottom, centre + r);
  const float mid = (lo + hi) / 2.0f;
  // The touch area is at least reach tall, centred on bar and knob together. For a row from 100 to
  // 120 with a knob down to 130 and reach 44, it covers y 93 to 137.
  if (y < std::min(lo, mid - reach / 2.0f) || y > std::max(hi, mid + reach / 2.0f)) {
    return std::nullopt;
  }
  // The axis runs along the bar and on to the knob's centre, so a point level with it differs only
  // in x.
  const float axis_y = std::clamp(y, std::min(row_top, centre), std::max(row_bottom, centre));
  return std::hypot(x - hx, y - axis_y);
}

std::optional<HandlePlace> selection_handle_place(const terminal::Selection& selection,
                                                  const render::GridLayout& pane, std::uint64_t top,
                                                  SelectionHandle handle) {
  const terminal::Selection s = ordered(selection);
  if (handle == SelectionHandle::Start) {
    return selection_handle_place(pane, top, s.start.row.value, s.start.column.value, false);
  }
  const std::uint32_t end_column = std::min<std::uint32_t>(s.end.column.value + 1u, pane.columns);
  return selection_handle_place(pane, top, s.end.row.value, end_column, true);
}

void draw_selection_handles(std::vector<render::ShapeVertex>& out,
                            const std::optional<terminal::Selection>& selection,
                            const render::GridLayout& pane, std::uint64_t top, render::Rgba color) {
  if (!selection) return;
  const float bar = render::selection_bar_width(float(pane.cell_width));
  for (const SelectionHandle handle : {SelectionHandle::Start, SelectionHandle::End}) {
    const std::optional<HandlePlace> at = selection_handle_place(*selection, pane, top, handle);
    // Each handle is skipped on its own: a selection running out of the view still shows the end
    // that is visible.
    if (!at) continue;
    // The pane's shapes are drawn from its own corner.
    const float x = at->x - float(pane.x);
    const float row_top = at->row_top - float(pane.y);
    const float knob_y = at->knob_y - float(pane.y);
    render::push_shape_quad(out, x - bar / 2.0f, row_top, bar, at->height, 0.0f, color);
    render::push_shape_quad(out, x - at->knob / 2.0f, knob_y - at->knob / 2.0f, at->knob, at->knob,
                            at->knob / 2.0f, color);
  }
}

std::optional<SelectionHandle> selection_handle_at(const std::optional<terminal::Selection>& selection,
                                                   const render::GridLayout& pane, std::uint64_t top,
                                                   float x, float y, double scale) {
  if (!selection) return std::nullopt;
  const terminal::Selection s = ordered(*selection);
  // The touch size grows with the scale but never falls below 44: scale 1.5 gives 66, scale 0.5
  // gives 44.
  const auto reach = static_cast<float>(std::max(44.0, std::ceil(std::max(scale, 1.0) * 44.0)));
  const auto start = selection_handle_hit(pane, top, s.start.row.value, s.start.column.value,
                                          false, reach, x, y);
  const std::uint32_t end_column = std::min<std::uint32_t>(s.end.column.value + 1u, pane.columns);
  const auto end = selection_handle_hit(pane, top, s.end.row.value, end_column, true, reach, x, y);
  if (!start && !end) return std::nullopt;
  // The end wins only when strictly nearer; a tie goes to the start.
  if (end && (!start || *end < *start)) return SelectionHandle::End;
  return SelectionHandle::Start;
}

std::optional<SelectionAutoscroll> autoscroll_deadline(
    std::uint8_t direction, const std::optional<SelectionAutoscroll>& current, base::Instant now) {
  if (direction == 0) return std::nullopt;
  // An unchanged direction keeps its deadline, so calling this repeatedly during a drag does not
  // postpone the next step. A changed direction waits a full step, and 0 stops the scrolling.
  if (current && current->direction == direction) return current;
  return SelectionAutoscroll{direction, now + SelectionAutoscroll::kStep};
}

}  // namespace vexa::app
