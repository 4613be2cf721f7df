// Wheel lines: how a wheel turn acts on a terminal, and the whole lines a run of wheel events
// makes when they go to the program (as reports or cursor keys): notches count as lines, pixels
// are divided by the cell size, the fractions carry over within one sequence, and one event
// never makes more lines than the pane has rows (or columns, sideways).
#pragma once

#include <cstdint>

#include "app/model/dock_tree.h"
#include "app/model/window_event.h"
#include "base/clock.h"

namespace vexa::app {

enum class WheelMode : std::uint8_t {
  Viewport = 0,    // scroll the terminal's viewport
  Report = 1,      // the program tracks the mouse: wheel reports
  CursorKeys = 2,  // alternate screen with 1007: cursor up and down keys
  None = 255,      // not a terminal, or Shift bypasses the program
};

// A wheel sequence in progress: where it went, how, when, and the fractions left.
struct WheelState {
  DockPath path;
  WheelMode mode = WheelMode::Viewport;
  base::Instant at;
  double rest_y = 0;
  double rest_x = 0;
};

// Events further apart start a new sequence.
inline constexpr base::Duration kWheelSequenceGap = base::Duration::from_millis(250);

struct WheelLines {
  std::int32_t up = 0;    // positive away from the user
  std::int32_t left = 0;  // positive to the left
};

// The grid the lines are counted on and bounded by.
struct WheelGrid {
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
};

// Takes the event's whole lines out of the sequence's state (rounding toward zero); an end
// phase leaves no fraction behind.
WheelLines take_wheel_lines(WheelState& state, const WindowEvent::Wheel& wheel,
                            const WheelGrid& grid);

// What a fractional line scroll did.
enum class LineScroll : std::uint8_t {
  Nothing = 0,  // nothing asked
  Pending = 1,  // less than a line so far; the terminal can still move that way
  Scrolled = 2,
  Stop = 3,     // at an edge, refused, or not a terminal
};

}  // namespace vexa::app
