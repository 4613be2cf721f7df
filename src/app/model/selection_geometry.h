// A terminal pane's selection in window pixels, for the pointer, the fingers and the menus:
// whether a point lies on the selected text, which end a drag moves, which touch handle a
// finger lands on, the band the menu is placed against, and the pace of a drag's autoscroll.
// Rows count from the top of the scrollback; `top` is the first row the pane shows. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "render/backend_types.h"
#include "render/grid_layout.h"
#include "render/pixel_math.h"
#include "terminal/input_records.h"

namespace vexa::app {

// The selection's ends in order, the later end's cell included.
[[nodiscard]] terminal::Selection ordered(const terminal::Selection& selection);

// Whether the cell under the point is selected; false off the grid or without a selection.
[[nodiscard]] bool point_in_selection(const std::optional<terminal::Selection>& selection,
                                      const render::GridLayout& pane, std::uint64_t top, float x,
                                      float y);

// From a knob's height above the first shown selected row to a knob's height below the last,
// at x with no width; none when no selected row shows.
[[nodiscard]] std::optional<render::PixelRect> selection_band(
    const std::optional<terminal::Selection>& selection, const render::GridLayout& pane,
    std::uint64_t top, float x);

// Whether a drag from (x, y) moves the later end (else the earlier): the nearer one on screen
// when both show, else the nearer by cells. `rows` counts every row of the scrollback.
[[nodiscard]] bool drag_later_end(const terminal::Selection& selection,
                                  const render::GridLayout& pane, std::uint64_t top,
                                  std::uint64_t rows, float x, float y);

enum class SelectionHandle : std::uint8_t { Start = 0, End = 1 };

// The distance from the point to the touch handle drawn at (row, column), when within reach
// (`reach` pixels across, the knob included); the knob flips inside the pane at its edges.
[[nodiscard]] std::optional<float> selection_handle_hit(const render::GridLayout& pane,
                                                        std::uint64_t top, std::uint64_t row,
                                                        std::uint32_t column, bool is_end,
                                                        float reach, float x, float y);

// Where a touch handle stands in window pixels: its bar at x from the row's top, its round knob
// centred at knob_y (above the start, below the end, flipped inside the pane at its edges).
struct HandlePlace {
  float x = 0;
  float row_top = 0;
  float height = 0;
  float knob = 0;
  float knob_y = 0;
};
// None when the handle's row is not shown.
[[nodiscard]] std::optional<HandlePlace> selection_handle_place(
    const terminal::Selection& selection, const render::GridLayout& pane, std::uint64_t top,
    SelectionHandle handle);

// Appends both handles' shapes in pane-local pixels, those whose rows show.
void draw_selection_handles(std::vector<render::ShapeVertex>& out,
                            const std::optional<terminal::Selection>& selection,
                            const render::GridLayout& pane, std::uint64_t top, render::Rgba color);

// The handle a finger at (x, y) takes: the nearer of the two in reach, the earlier on a tie.
[[nodiscard]] std::optional<SelectionHandle> selection_handle_at(
    const std::optional<terminal::Selection>& selection, const render::GridLayout& pane,
    std::uint64_t top, float x, float y, double scale);

// A drag's autoscroll: one step every 16 ms while the pointer is held past an edge.
struct SelectionAutoscroll {
  static constexpr base::Duration kStep = base::Duration::from_millis(16);
  std::uint8_t direction = 0;  // 1 up, 2 down
  base::Instant due;
  friend bool operator==(const SelectionAutoscroll&, const SelectionAutoscroll&) = default;
};
// The state for a pointer held toward `direction` (0 none): the same direction keeps its due
// time, a new one waits a step from now.
[[nodiscard]] std::optional<SelectionAutoscroll> autoscroll_deadline(
    std::uint8_t direction, const std::optional<SelectionAutoscroll>& current, base::Instant now);

}  // namespace vexa::app
