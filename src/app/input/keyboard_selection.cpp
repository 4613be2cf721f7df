/*
 * Moves a point through the terminal's buffer for keyboard selection, by cell, word, line, page,
 * screen or whole buffer. move_grid_point works most moves out from the grid's sizes alone; word
 * moves read cells through a ClassReader, which sorts them into blank, word and other characters,
 * and then skip over runs of one class. A column equal to the grid's column count is a valid
 * point, meaning the end of the row. Rows count from the top of the buffer, not of the view.
 */
#include "app/input/keyboard_selection.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "terminal/terminal.h"
#include "unicode/classes.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

enum class CharClass : std::uint8_t { Blank, Word, Other };

// Built at compile time, so ASCII cells cost a lookup. Setting bit 0x20 folds upper case onto
// lower, and NUL counts as blank.
constexpr std::array<CharClass, 128> kAsciiClasses = [] {
  std::array<CharClass, 128> out{};
  for (char32_t c = 0; c < 128; ++c) {
    const bool word = c == U'_' || (c >= U'0' && c <= U'9') || ((c | 0x20) >= U'a' && (c | 0x20) <= U'z');
    out[c] = c == 0 || unicode::is_white_space(c) ? CharClass::Blank : word ? CharClass::Word : CharClass::Other;
  }
  return out;
}();

CharClass char_class(const terminal::CellInfo& cell) {
  const char32_t c = cell.codepoint;
  // The spare cell after a wide character holds no character of its own.
  if (!cell.has_text || cell.wide_spacer) return CharClass::Blank;
  if (c < 0x80) return kAsciiClasses[c];
  if (unicode::is_white_space(c)) return CharClass::Blank;
  // Surrogates and values past Unicode's end are settled here, before the alphanumeric lookup.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return CharClass::Other;
  return unicode::is_alphanumeric(c) ? CharClass::Word : CharClass::Other;
}

// The classes of one row at a time, a class per column of the view (blank past the cells given
// and below the buffer). Word moves scan these arrays, so a long wrapped line is read once per
// row and each cell costs one comparison.
class ClassReader {
 public:
  // Keeps references, so cells and grid must outlive the reader; move_grid_point makes one for
  // each word move.
  ClassReader(const SelectionCells& cells, const SelectionGrid& grid) : cells_(cells), grid_(grid) {}

  // The result refers to the single cached row and is overwritten when another row is asked for,
  // so don't hold it across calls.
  const std::vector<CharClass>& row(std::uint32_t row) {
    if (row_ && *row_ == row) return classes_;
    row_ = row;
    classes_.resize(grid_.columns);
    std::size_t count = 0;
    if (row < grid_.total_rows) {
      cells_.read_row(row, row_cells_);
      // read_row may fill fewer or more cells than the view has columns; extra ones are ignored.
      count = std::min<std::size_t>(row_cells_.size(), grid_.columns);
    }
    for (std::size_t i = 0; i < count; ++i) classes_[i] = char_class(row_cells_[i]);
    // Needed because resize keeps the classes of the row read before.
    std::fill(classes_.begin() + static_cast<std::ptrdiff_t>(count), classes_.end(), CharClass::Blank);
    return classes_;
  }

  CharClass at(SelectionPoint p) { return p.column >= grid_.columns ? CharClass::Blank : row(p.row)[p.column]; }

 private:
  const SelectionCells& cells_;
  const SelectionGrid& grid_;
  std::optional<std::uint32_t> row_;
  std::vector<terminal::CellInfo> row_cells_;
  std::vector<CharClass> classes_;
};

// Column 0 goes to the last cell of the row above, and the origin stays where it is.
SelectionPoint step_back(SelectionPoint p, const SelectionGrid& grid) {
  if (p.column > 0) return {p.row, static_cast<std::uint16_t>(p.column - 1)};
  if (p.row > 0) return {p.row - 1, static_cast<std::uint16_t>(grid.columns == 0 ? 0 : grid.columns - 1)};
  return p;
}

// The end of a row is a stop on the last row alone. With 80 columns, column 79 goes to column 0 of
// the next row, and on the last row to column 80.
SelectionPoint step_forward(SelectionPoint p, const SelectionGrid& grid) {
  if (std::uint32_t{p.column} + 1 < grid.columns) return {p.row, static_cast<std::uint16_t>(p.column + 1)};
  // Widened so that the largest row number cannot wrap to 0.
  if (std::uint64_t{p.row} + 1 < grid.total_rows) return {p.row + 1, 0};
  return {p.row, std::max(p.column, grid.columns)};
}

// The first point from p on (p included) whose class is not `skipped`; the end of the last row
// when there is none.
SelectionPoint skip_forward(SelectionPoint p, CharClass skipped, const SelectionGrid& grid, ClassReader& classes) {
  // An empty buffer counts as one row, which keeps the subtraction from wrapping.
  const std::uint32_t last_row = std::max<std::uint32_t>(grid.total_rows, 1) - 1;
  while (true) {
    if (p.column >= grid.columns) {
      // The end of a row is blank.
      if (skipped != CharClass::Blank || p.row >= last_row) return {p.row, std::max(p.column, grid.columns)};
    } else {
      const std::vector<CharClass>& row = classes.row(p.row);
      const auto found = std::find_if(row.begin() + p.column, row.end(), [&](CharClass c) { return c != skipped; });
      if (found != row.end()) return {p.row, static_cast<std::uint16_t>(found - row.begin())};
      if (p.row >= last_row) return {p.row, grid.columns};
    }
    // A run goes on from the last column to the next row, so a word wrapped by the terminal is
    // skipped as one.
    p = {p.row + 1, 0};
  }
}

// The last point from p back (p included) whose class is not `skipped`; none when every point
// back to the origin is.
std::optional<SelectionPoint> skip_back(SelectionPoint p, CharClass skipped, const SelectionGrid& grid,
                                        ClassReader& classes) {
  while (true) {
    if (p.column >= grid.columns) {
      if (skipped != CharClass::Blank) return p;
      // The row's end is blank too, so when blanks are skipped the scan starts at the last cell.
      if (grid.columns > 0) p.column = static_cast<std::uint16_t>(grid.columns - 1);
    }
    if (p.column < grid.columns) {
      const std::vector<CharClass>& row = classes.row(p.row);
      // The test decrements before the body runs, so from column 2 it visits 2, 1 and 0 without
      // the unsigned counter wrapping.
      for (std::uint32_t c = p.column + 1u; c-- > 0;) {
        if (row[c] != skipped) return SelectionPoint{p.row, static_cast<std::uint16_t>(c)};
      }
    }
    if (p.row == 0) return std::nullopt;
    p = {p.row - 1, static_cast<std::uint16_t>(grid.columns == 0 ? 0 : grid.columns - 1)};
  }
}

// Stops at the start of the next run, not at the end of this one: in "foo  bar" column 0 goes past
// "foo" to 3, then past the blanks to 5. From a blank, the second skip does all the work.
SelectionPoint word_right(SelectionPoint p, const SelectionGrid& grid, ClassReader& classes) {
  const CharClass start = classes.at(p);
  if (start != CharClass::Blank) p = skip_forward(p, start, grid, classes);
  return skip_forward(p, CharClass::Blank, grid, classes);
}

// Steps back before looking, so a point already at a word's start goes to the word before. In "
// foo bar" from column 6, blanks are skipped back to 4, then the word back to the blank at 1, and
// the result is 2.
SelectionPoint word_left(SelectionPoint p, const SelectionGrid& grid, ClassReader& classes) {
  constexpr SelectionPoint origin{0, 0};
  const std::optional<SelectionPoint> last = skip_back(step_back(p, grid), CharClass::Blank, grid, classes);
  if (!last || *last == origin) return origin;
  const std::optional<SelectionPoint> before = skip_back(step_back(*last, grid), classes.at(*last), grid, classes);
  // The run reaches back to the start of the buffer.
  if (!before) return origin;
  // The run starts just after the first point back that is not of its class.
  return before->column + 1u < grid.columns ? SelectionPoint{before->row, static_cast<std::uint16_t>(before->column + 1)}
                                            : SelectionPoint{before->row + 1, 0};
}

}  // namespace

void TerminalSelectionCells::read_row(std::uint32_t row, std::vector<terminal::CellInfo>& cells) const {
  terminal_.row_cell_info(base::Row(row), cells);
}

SelectionPoint move_grid_point(const SelectionCells& cells, SelectionPoint point, const SelectionGrid& grid,
                               SelectionDirection direction, SelectionUnit unit) {
  using D = SelectionDirection;
  const std::uint32_t last_row = std::max<std::uint32_t>(grid.total_rows, 1) - 1;
  // A page is one row less than the view, so 24 rows move by 23 and one row stays in sight.
  const std::uint32_t page = grid.rows == 0 ? 0 : grid.rows - 1u;
  // Clamped to the column count, not one less, so a point at the end of a row keeps that place in
  // vertical moves.
  const std::uint16_t column = std::min(point.column, grid.columns);
  // Stops at the largest value, so that the clamp to the last row still works on sums that would
  // wrap.
  const auto saturating_add = [](std::uint32_t a, std::uint32_t b) {
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max() : a + b;
  };
  switch (direction) {
    case D::Left:
      if (unit == SelectionUnit::Word) {
        ClassReader classes(cells, grid);
        return word_left(point, grid, classes);
      }
      // Units other than Word move by one cell.
      return step_back(point, grid);
    case D::Right:
      if (unit == SelectionUnit::Word) {
        ClassReader classes(cells, grid);
        return word_right(point, grid, classes);
      }
      return step_forward(point, grid);
    case D::Up: return {point.row == 0 ? 0 : point.row - 1, column};
    case D::Down: return {std::min(saturating_add(point.row, 1), last_row), column};
    // The comparison comes first because the unsigned subtraction would wrap near the top.
    case D::PageUp: return {std::min(point.row > page ? point.row - page : 0, last_row), column};
    case D::PageDown: return {std::min(saturating_add(point.row, page), last_row), column};
    case D::Home:
      if (unit == SelectionUnit::Buffer) return {0, 0};
      if (unit == SelectionUnit::Screen) return {std::min(grid.view_top, last_row), 0};
      // Units other than Buffer and Screen mean the point's own row.
      return {std::min(point.row, last_row), 0};
    case D::End:
      if (unit == SelectionUnit::Buffer) return {last_row, grid.columns};
      // The screen ends a page below its top: view_top 100 with 24 rows gives row 123, or the last
      // row if that comes sooner.
      if (unit == SelectionUnit::Screen) return {std::min(saturating_add(grid.view_top, page), last_row), grid.columns};
      return {std::min(point.row, last_row), grid.columns};
  }
  return point;
}

}  // namespace vexa::app
