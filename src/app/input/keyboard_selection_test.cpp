/*
 * Runs move_grid_point over small hand-written grids and compares the point it returns with the
 * expected one. TextCells turns strings into rows of cells, and check walks a table of cases over
 * one text and one grid. The cases carry no state from one to the next, so rows of a table can be
 * added or reordered freely. The first test covers cell, view and buffer steps, the second the
 * borders between words, marks and blanks, and the third runs that wrap over row ends.
 */
#include "app/input/keyboard_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::app {
namespace {

// Rows of text of one width: a space is a blank cell, '~' the spacer half of the wide
// character before it, '^' a cell that holds nothing; rows may be shorter than the grid.
class TextCells final : public SelectionCells {
 public:
  explicit TextCells(std::vector<std::u32string> rows) : rows_(std::move(rows)) {}
  // The clear lets the caller reuse one vector from row to row. at() throws for a row past the
  // text, so a step that reads outside the buffer fails the test instead of reading stray memory.
  void read_row(std::uint32_t row, std::vector<terminal::CellInfo>& cells) const override {
    cells.clear();
    for (const char32_t c : rows_.at(row)) {
      if (c == U'~') {
        cells.push_back({0, false, true});
      } else if (c == U'^') {
        cells.push_back({});
      } else {
        // A space comes here too, so its cell carries a character, while '^' gives a default cell;
        // word steps have to treat both as blank.
        cells.push_back({c, true, false});
      }
    }
  }

 private:
  std::vector<std::u32string> rows_;
};

using D = SelectionDirection;
using U = SelectionUnit;

struct Case {
  const char* what;
  SelectionPoint from;
  D direction;
  U unit;
  SelectionPoint to;
};

void check(const TextCells& text, const SelectionGrid& grid, std::initializer_list<Case> cases) {
  // EXPECT_EQ lets the remaining cases run after a failure, and the text in what tells which one
  // failed.
  for (const Case& c : cases) {
    EXPECT_EQ(move_grid_point(text, c.from, grid, c.direction, c.unit), c.to) << c.what;
  }
}

TEST(MoveGridPoint, CellScreenAndBufferSteps) {
  const TextCells text({U"ab cd ", U"  efgh", U"ij    ", U"klmnop", U"qr    "});
  // Five rows in all, the view of three rows showing rows 1 to 3.
  const SelectionGrid grid{6, 3, 5, 1};
  // Right from column 5 skips the end point {0, 6} for {1, 0}; the last row has no row after it,
  // so there column 6 is reached. A page is 3 - 1 = 2 rows: up from row 4 gives 2, and down from
  // row 3 would give 5 but is held at 4. Row 9 is first brought back to row 4, then goes home.
  check(text, grid,
        {
            {"right", {0, 0}, D::Right, U::Cell, {0, 1}},
            {"right from the last column goes to the next row", {0, 5}, D::Right, U::Cell, {1, 0}},
            {"right from the last cell of the last row", {4, 5}, D::Right, U::Cell, {4, 6}},
            {"right at the end stays", {4, 6}, D::Right, U::Cell, {4, 6}},
            {"left from a row's start", {1, 0}, D::Left, U::Cell, {0, 5}},
            {"left at the start stays", {0, 0}, D::Left, U::Cell, {0, 0}},
            {"up keeps the column", {2, 3}, D::Up, U::Cell, {1, 3}},
            {"up from the first row stays on it", {0, 3}, D::Up, U::Cell, {0, 3}},
            {"down from the last row stays on it", {4, 6}, D::Down, U::Cell, {4, 6}},
            {"page up by the view less one", {4, 4}, D::PageUp, U::Screen, {2, 4}},
            {"page up past the top", {1, 4}, D::PageUp, U::Screen, {0, 4}},
            {"page down stops at the last row", {3, 6}, D::PageDown, U::Screen, {4, 6}},
            {"home of the row", {2, 4}, D::Home, U::Cell, {2, 0}},
            {"end of the row", {2, 4}, D::End, U::Word, {2, 6}},
            {"home of the view", {3, 4}, D::Home, U::Screen, {1, 0}},
            {"end of the view", {1, 1}, D::End, U::Screen, {3, 6}},
            {"buffer home", {3, 3}, D::Home, U::Buffer, {0, 0}},
            {"buffer end", {0, 3}, D::End, U::Buffer, {4, 6}},
            {"a row past the buffer comes back in", {9, 2}, D::Home, U::Cell, {4, 0}},
        });
  // One less than 0 view rows must not wrap around to a huge step.
  check(text, SelectionGrid{6, 0, 5, 0}, {{"no view rows pages by none", {2, 2}, D::PageDown, U::Screen, {2, 2}}});
}

TEST(MoveGridPoint, WordStepsFollowTheClassesOfCharacters) {
  // Row 2 holds wide characters in columns 0 and 2, their spacers in 1 and 3, x in 4, an empty
  // cell in 5 and y in 6. Rows 1 to 3 give 8 cells for 9 columns, so column 8 counts as blank.
  const TextCells text({
      U"abc.def  ",
      U"gh_ij, k",   // shorter than the grid: the rest is blank
      U"\u4e2d~\u6587~x^y ",
      U"    \u00e9t\u00e9 ",
  });
  const SelectionGrid grid{9, 4, 4, 0};
  // A step right leaves the run under the point and then passes blanks: from {0, 4} it crosses
  // def, the blanks in columns 7 and 8 and the row end, to {1, 0}. A step left passes blanks
  // first, then goes to the start of the run before them.
  check(text, grid,
        {
            {"word right stops at the full stop", {0, 0}, D::Right, U::Word, {0, 3}},
            {"word right from the full stop stops at the next word", {0, 3}, D::Right, U::Word, {0, 4}},
            {"word right over blanks and a row end", {0, 4}, D::Right, U::Word, {1, 0}},
            {"an underscore belongs to the word", {1, 0}, D::Right, U::Word, {1, 5}},
            {"word left from inside a joined run", {1, 4}, D::Left, U::Word, {1, 0}},
            {"word left over blanks into the row above", {1, 0}, D::Left, U::Word, {0, 4}},
            {"word left at the start", {0, 2}, D::Left, U::Word, {0, 0}},
            {"a wide character's spacer ends its word", {2, 0}, D::Right, U::Word, {2, 2}},
            {"an empty cell is blank", {2, 4}, D::Right, U::Word, {2, 6}},
            {"letters beyond ASCII make words", {3, 4}, D::Right, U::Word, {3, 9}},
            {"word left skips blanks on a row's start", {3, 4}, D::Left, U::Word, {2, 6}},
            {"word right to the end of the buffer", {3, 7}, D::Right, U::Word, {3, 9}},
            {"word right from a row's end point enters the next row", {0, 9}, D::Right, U::Word, {1, 0}},
            {"word left from a row's end point", {1, 9}, D::Left, U::Word, {1, 7}},
            {"word right from the buffer's end stays", {3, 9}, D::Right, U::Word, {3, 9}},
        });
}

// A run of word characters wrapped over many rows is one word.
TEST(MoveGridPoint, AWordWrappedOverRowsIsOneWord) {
  const TextCells text({U"aaaa", U"aaaa", U"aa b"});
  // The view begins at row 1, yet the left step ends in row 0: word steps are bounded by the
  // buffer, not the view.
  const SelectionGrid grid{4, 2, 3, 1};
  check(text, grid,
        {
            {"right", {0, 1}, D::Right, U::Word, {2, 3}},
            {"left", {2, 2}, D::Left, U::Word, {0, 0}},
        });
  // Punctuation runs wrap the same way, and blanks back to the origin give the origin.
  const TextCells marks({U"    ", U"ab..", U"..cd"});
  // The four marks fill {1, 2} to {2, 1}, so a step right from their start lands on the c at {2,
  // 2}.
  check(marks, SelectionGrid{4, 3, 3, 0},
        {
            {"a run of marks over a row end", {1, 2}, D::Right, U::Word, {2, 2}},
            {"back to the start of the marks", {2, 1}, D::Left, U::Word, {1, 2}},
            {"only blanks before", {1, 0}, D::Left, U::Word, {0, 0}},
        });
}

}  // namespace
}  // namespace vexa::app
