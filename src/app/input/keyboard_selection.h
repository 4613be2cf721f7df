// Keyboard selection: how a selection command moves the selection's moving end over the grid of
// scrollback and screen. A point is (row from the top of the scrollback, column 0..columns); a
// point at column `columns` is the end of its row. It moves by a cell, a word, the view or the
// whole buffer; word steps read one row of cells at a time, so a long wrapped line costs one
// pass over its cells.
#pragma once

#include <cstdint>
#include <vector>

#include "terminal/input_records.h"

namespace vexa::terminal {
class Terminal;
}

namespace vexa::app {

struct SelectionPoint {
  std::uint32_t row = 0;
  std::uint16_t column = 0;
  friend bool operator==(const SelectionPoint&, const SelectionPoint&) = default;
};

enum class SelectionDirection : std::uint8_t {
  Left = 0, Right = 1, Up = 2, Down = 3, Home = 4, End = 5, PageUp = 6, PageDown = 7,
};

// Only Home and End tell the units apart, and only Left and Right the word unit.
enum class SelectionUnit : std::uint8_t { Cell = 0, Word = 1, Screen = 2, Buffer = 3 };

struct SelectionGrid {
  std::uint16_t columns = 0;      // of the view
  std::uint16_t rows = 0;         // of the view
  std::uint32_t total_rows = 1;   // scrollback and screen, at least 1
  std::uint32_t view_top = 0;     // the buffer row at the top of the view
};

// What word steps read of the text.
class SelectionCells {
 public:
  // The row's cells from column 0; columns past those given count as blank.
  virtual void read_row(std::uint32_t row, std::vector<terminal::CellInfo>& cells) const = 0;

 protected:
  ~SelectionCells() = default;
};

// A terminal's rows of scrollback and screen.
class TerminalSelectionCells final : public SelectionCells {
 public:
  explicit TerminalSelectionCells(const terminal::Terminal& terminal) : terminal_(terminal) {}
  void read_row(std::uint32_t row, std::vector<terminal::CellInfo>& cells) const override;

 private:
  const terminal::Terminal& terminal_;
};

[[nodiscard]] SelectionPoint move_grid_point(const SelectionCells& cells, SelectionPoint point,
                                             const SelectionGrid& grid, SelectionDirection direction,
                                             SelectionUnit unit);

}  // namespace vexa::app
