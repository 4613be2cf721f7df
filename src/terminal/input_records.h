// input_records: the records the binding's input side takes and gives: mouse input, paste
// results, points and selections, the selection gesture's answers, search status and
// matches, and what a cell holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/grid_coordinates.h"

namespace vexa::terminal {

struct MouseInput {
  std::uint32_t screen_width = 0;
  std::uint32_t screen_height = 0;
  std::uint32_t cell_width = 0;
  std::uint32_t cell_height = 0;
  std::uint32_t padding_top = 0;
  std::uint32_t padding_bottom = 0;
  std::uint32_t padding_right = 0;
  std::uint32_t padding_left = 0;
  float x = 0;  // relative to the pane
  float y = 0;
  std::uint16_t mods = 0;   // Shift 1, Ctrl 2, Alt 4, Super 8
  std::uint8_t action = 0;  // 0 press, 1 release, 2 motion
  // Button code k is the encoder's button k + 1; codes past 10 are no button.
  std::uint8_t button = 255;
  bool any_button_held = false;
};

// Rows from the top of the scrollback.
struct ScreenPoint {
  base::Row row;
  base::Col column;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct Selection {
  ScreenPoint start;
  ScreenPoint end;  // its cell included
  friend bool operator==(const Selection&, const Selection&) = default;
};

// Per screen row: the first column and one past the last.
struct SelectionRowSpan {
  base::Row row;
  base::Col first;
  base::Col end;
  friend bool operator==(const SelectionRowSpan&, const SelectionRowSpan&) = default;
};

std::vector<SelectionRowSpan> selection_row_spans(const Selection& selection,
                                                  base::ColCount columns);

// Where the grid sits in the pane, for the selection gesture.
struct GestureGeometry {
  base::ColCount columns;
  std::uint32_t cell_width = 1;
  std::uint32_t left_padding = 0;
  std::uint32_t grid_bottom = 0;  // top padding + rows * cell height
};

struct GesturePress {
  bool by_click_count = false;  // a double or triple click selected a word or a line
  std::optional<Selection> selection;
};

struct GestureDrag {
  bool changed = false;
  std::optional<Selection> selection;
  std::uint8_t autoscroll = 0;  // 0 none, 1 up, 2 down
};

struct GestureRelease {
  std::optional<Selection> selection;
  bool dragged = false;
};

struct SearchMatch {
  std::uint64_t index = 0;
  base::Row start_row;  // rows from the top of the scrollback
  base::Row end_row;
  base::Col start_col;
  base::Col end_col;  // the match's last cell
  friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

struct SearchStatus {
  std::uint64_t total = 0;
  std::optional<std::uint64_t> selected;
  friend bool operator==(const SearchStatus&, const SearchStatus&) = default;
};

struct CellInfo {
  char32_t codepoint = 0;
  bool has_text = false;
  bool wide_spacer = false;  // the right half of a wide character
  friend bool operator==(const CellInfo&, const CellInfo&) = default;
};

}  // namespace vexa::terminal
