#include "app/keyboard_selection.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "terminal/terminal.h"
#include "unicode/classes.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

enum class CharClass : std::uint8_t { Blank, Word, Other };

CharClass char_class(const terminal::CellInfo& cell) {
  const char32_t c = cell.codepoint;
  if (!cell.has_text || c == 0 || cell.wide_spacer || unicode::is_white_space(c)) return CharClass::Blank;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return CharClass::Other;
  return c == U'_' || unicode::is_alphanumeric(c) ? CharClass::Word : CharClass::Other;
}

// Classes of the grid's cells, one row kept at a time.
class ClassReader {
 public:
  ClassReader(const SelectionCells& cells, const SelectionGrid& grid) : cells_(cells), grid_(grid) {}

  CharClass at(SelectionPoint p) {
    if (p.row >= grid_.total_rows || p.column >= grid_.columns) return CharClass::Blank;
    if (!row_ || *row_ != p.row) {
      row_ = p.row;
      cells_.read_row(p.row, row_cells_);
    }
    if (p.column >= row_cells_.size()) return CharClass::Blank;
    return char_class(row_cells_[p.column]);
  }

 private:
  const SelectionCells& cells_;
  const SelectionGrid& grid_;
  std::optional<std::uint32_t> row_;
  std::vector<terminal::CellInfo> row_cells_;
};

SelectionPoint step_back(SelectionPoint p, const SelectionGrid& grid) {
  if (p.column > 0) return {p.row, static_cast<std::uint16_t>(p.column - 1)};
  if (p.row > 0) return {p.row - 1, static_cast<std::uint16_t>(grid.columns == 0 ? 0 : grid.columns - 1)};
  return p;
}

SelectionPoint step_forward(SelectionPoint p, const SelectionGrid& grid) {
  if (std::uint32_t{p.column} + 1 < grid.columns) return {p.row, static_cast<std::uint16_t>(p.column + 1)};
  if (std::uint64_t{p.row} + 1 < grid.total_rows) return {p.row + 1, 0};
  return {p.row, std::max(p.column, grid.columns)};
}

SelectionPoint word_right(SelectionPoint p, const SelectionGrid& grid, ClassReader& classes) {
  const CharClass start = classes.at(p);
  if (start != CharClass::Blank) {
    for (SelectionPoint next = step_forward(p, grid); next != p; next = step_forward(p, grid)) {
      p = next;
      if (classes.at(p) != start) break;
    }
  }
  for (SelectionPoint next = step_forward(p, grid); classes.at(p) == CharClass::Blank && next != p;
       next = step_forward(p, grid)) {
    p = next;
  }
  return p;
}

SelectionPoint word_left(SelectionPoint p, const SelectionGrid& grid, ClassReader& classes) {
  constexpr SelectionPoint origin{0, 0};
  p = step_back(p, grid);
  while (classes.at(p) == CharClass::Blank) {
    if (p == origin) return origin;
    p = step_back(p, grid);
  }
  const CharClass run = classes.at(p);
  for (SelectionPoint before = step_back(p, grid); before != p && classes.at(before) == run;
       before = step_back(p, grid)) {
    p = before;
  }
  return p;
}

}  // namespace

void TerminalSelectionCells::read_row(std::uint32_t row, std::vector<terminal::CellInfo>& cells) const {
  terminal_.row_cell_info(base::Row(row), cells);
}

SelectionPoint move_grid_point(const SelectionCells& cells, SelectionPoint point, const SelectionGrid& grid,
                               SelectionDirection direction, SelectionUnit unit) {
  using D = SelectionDirection;
  const std::uint32_t last_row = std::max<std::uint32_t>(grid.total_rows, 1) - 1;
  const std::uint32_t page = grid.rows == 0 ? 0 : grid.rows - 1u;
  const std::uint16_t column = std::min(point.column, grid.columns);
  const auto saturating_add = [](std::uint32_t a, std::uint32_t b) {
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max() : a + b;
  };
  switch (direction) {
    case D::Left:
      if (unit == SelectionUnit::Word) {
        ClassReader classes(cells, grid);
        return word_left(point, grid, classes);
      }
      return step_back(point, grid);
    case D::Right:
      if (unit == SelectionUnit::Word) {
        ClassReader classes(cells, grid);
        return word_right(point, grid, classes);
      }
      return step_forward(point, grid);
    case D::Up: return {point.row == 0 ? 0 : point.row - 1, column};
    case D::Down: return {std::min(saturating_add(point.row, 1), last_row), column};
    case D::PageUp: return {std::min(point.row > page ? point.row - page : 0, last_row), column};
    case D::PageDown: return {std::min(saturating_add(point.row, page), last_row), column};
    case D::Home:
      if (unit == SelectionUnit::Buffer) return {0, 0};
      if (unit == SelectionUnit::Screen) return {std::min(grid.view_top, last_row), 0};
      return {std::min(point.row, last_row), 0};
    case D::End:
      if (unit == SelectionUnit::Buffer) return {last_row, grid.columns};
      if (unit == SelectionUnit::Screen) return {std::min(saturating_add(grid.view_top, page), last_row), grid.columns};
      return {std::min(point.row, last_row), grid.columns};
  }
  return point;
}

}  // namespace vexa::app
