// The application's side of text selection in a terminal pane: the copy of the selection last
// given to the engine (so that an unchanged selection costs nothing), the range a keyboard
// command asked for, select all, scrolling while a selection is shown, pane-local points and
// cells, and the link under a cell. The engine makes the selections; the session's dirty mask
// learns what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/grid_layout.h"
#include "render/shape_quads.h"
#include "terminal/input_records.h"

namespace vexa::terminal {
class Terminal;
}  // namespace vexa::terminal

namespace vexa::app {

// Two screen points as given to the engine, in the order they came.
using SelectionEnds = std::pair<terminal::ScreenPoint, terminal::ScreenPoint>;

// What a keyboard command selects: half-open, the end being the first cell after it.
struct KeyboardSelectionRange {
  std::uint32_t start_row = 0;
  std::uint16_t start_column = 0;
  std::uint32_t end_row = 0;
  std::uint16_t end_column = 0;
  friend bool operator==(const KeyboardSelectionRange&, const KeyboardSelectionRange&) = default;
};

// The selection state a session keeps.
struct PaneSelection {
  std::optional<SelectionEnds> engine_copy;
  std::optional<KeyboardSelectionRange> keyboard;
};

// One session's terminal with its selection state, dirty mask and grid size.
struct SelectionTarget {
  terminal::Terminal& terminal;
  PaneSelection& selection;
  std::uint32_t& dirty;
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
};

// Each answers whether the shown selection changed (the session's selection bit is then set).
bool set_terminal_selection(SelectionTarget target, const std::optional<SelectionEnds>& request);
bool clear_terminal_selection(SelectionTarget target, bool reset_gesture);
bool select_terminal_range(SelectionTarget target, const KeyboardSelectionRange& range);
// Everything from the top of the scrollback, unless a full-screen program or mouse tracking
// owns the pointer, or the grid has no columns.
bool select_all_terminal(SelectionTarget target);
bool apply_pending_selection(SelectionTarget target, const std::optional<SelectionEnds>& pending);

// Scrolls the viewport by rows; the rows it moved. selection_shown: a selection is shown or
// being made, so it moves with the text.
std::int64_t scroll_terminal_by(SelectionTarget target, std::int64_t rows, bool search_active,
                                bool selection_shown);
// The first viewport row's screen row (0 without a scrollbar).
[[nodiscard]] std::uint32_t viewport_top_row(const terminal::Terminal& terminal);

// The cursor's column and row on the screen, as the pane's cells count them.
[[nodiscard]] std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor_cell(
    const terminal::Terminal& terminal);

// The cell under a point in window pixels, by the pane's grid; none outside the grid.
[[nodiscard]] std::optional<std::pair<std::uint16_t, std::uint16_t>> pane_cell_at(
    const render::GridLayout& pane, double x, double y);
// The grid cell nearest to a point in window pixels, wherever the point is (row 0, column 0
// for a grid without cells).
[[nodiscard]] std::pair<std::uint16_t, std::uint16_t> pane_nearest_cell(
    const render::GridLayout& pane, double x, double y);
// The cell a press at a point takes: the nearest one while the point is in the pane, its
// spacing included, so a press at the window's edge starts at the line's first cell; none
// outside the pane or for a grid without cells.
[[nodiscard]] std::optional<std::pair<std::uint16_t, std::uint16_t>> pane_cell_near(
    const render::GridLayout& pane, double x, double y);

struct LocalPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const LocalPoint&, const LocalPoint&) = default;
};

// The point relative to the pane. In touch mode a finger near the top or bottom edge reaches
// the first or last row.
[[nodiscard]] LocalPoint terminal_local_point(const render::GridLayout& pane, double x, double y,
                                              bool touch, double scale);

// The web link (http or https, in any case) of the cell at a viewport row and column.
[[nodiscard]] std::optional<std::string> hyperlink_at_cell(const terminal::Terminal& terminal,
                                                           std::uint16_t viewport_row,
                                                           std::uint16_t column);

// The cells of the link `uri` around a viewport cell: the run of its row that carries the
// link, and where the run reaches a row's edge, the runs of the rows it wraps onto (at most
// kLinkWrapRows above and below).
inline constexpr std::uint16_t kLinkWrapRows = 8;
[[nodiscard]] std::vector<render::CellSpan> link_spans_at(const terminal::Terminal& terminal,
                                                          std::uint16_t viewport_row, std::uint16_t column,
                                                          const std::string& uri);

}  // namespace vexa::app
