// screen_edit: erasing, inserting and deleting characters, lines and columns, and scrolling
// inside the margins (with lines that leave a full-screen region going to the scrollback).
#include <algorithm>

#include "vt/detail/screen.h"

namespace vexa::vt {

namespace {

// Only a region as wide as the page can move whole rows with Grid's own scrolling; narrower ones
// are copied by shift_rows().
bool full_width(std::uint16_t left, std::uint16_t right, std::uint16_t cols) {
  return left == 0 && right + 1 == cols;
}

}  // namespace

// Erases columns [x0, x1). An end past the last column is cut back, and an empty range changes
// nothing.
void Screen::erase_cells(std::uint16_t y, std::uint16_t x0, std::uint16_t x1, bool selective) {
  Grid& g = grid();
  x1 = std::min(x1, cols());
  if (x0 >= x1) return;
  // Comes first, while the flags of the cells at both ends can still be read.
  clear_wide_overlap(y, x0, x1);
  Cell b = blank();
  // Protected cells count only for a selective erase or under ISO protection; otherwise the range
  // is cleared in one go.
  if (!selective && !iso_protection_) {
    g.clear_cells(y, x0, x1, b);
    return;
  }
  Cell* r = g.row(y);
  for (std::uint16_t x = x0; x < x1; ++x) {
    if (!r[x].has(Cell::protect)) {
      r[x] = b;
      // Tails are dropped one cell at a time, because a protected neighbour keeps its own.
      g.drop_tails(y, x, static_cast<std::uint16_t>(x + 1));
    }
  }
  g.mark_dirty(y);
}

void Screen::erase_display(std::uint32_t mode, bool selective) {
  Grid& g = grid();
  cursor_.pending_wrap = false;
  switch (mode) {
    case 0:
      // The cursor's row is erased only from the cursor on; the rows below go whole. They no
      // longer continue on the next row, so their wrap marks go too.
      erase_line(0, selective);
      for (std::uint16_t y = static_cast<std::uint16_t>(cursor_.y + 1); y < rows(); ++y) {
        erase_cells(y, 0, cols(), selective);
        g.meta(y).wrapped = false;
      }
      break;
    case 1:
      for (std::uint16_t y = 0; y < cursor_.y; ++y) {
        erase_cells(y, 0, cols(), selective);
        g.meta(y).wrapped = false;
      }
      erase_line(1, selective);
      break;
    case 2:
      for (std::uint16_t y = 0; y < rows(); ++y) {
        erase_cells(y, 0, cols(), selective);
        g.meta(y).wrapped = false;
        // Otherwise a jump between prompts would stop at rows that are now blank.
        g.meta(y).prompt = PromptMark::none;
      }
      if (listener_) listener_->page_cleared(alternate_active_);
      break;
    case 3:
      // xterm's "erase saved lines": the scrollback only.
      if (!alternate_active_ && !scrollback_.empty()) {
        // Counted before clear(), as the listener is told how many lines went.
        std::size_t lines = scrollback_.size();
        scrollback_.clear();
        viewport_offset_ = 0;
        viewport_changed_ = true;
        if (ScreenListener* l = line_listener()) {
          l->history_dropped(RowCount(static_cast<std::uint32_t>(lines)));
        }
      }
      break;
    default:
      break;
  }
}

void Screen::erase_line(std::uint32_t mode, bool selective) {
  Grid& g = grid();
  cursor_.pending_wrap = false;
  switch (mode) {
    case 0:
      erase_cells(cursor_.y, cursor_.x, cols(), selective);
      g.meta(cursor_.y).wrapped = false;
      break;
    // The cursor's own cell is included, hence the + 1. The end of the row stays, and so does its
    // wrap mark.
    case 1:
      erase_cells(cursor_.y, 0, static_cast<std::uint16_t>(cursor_.x + 1), selective);
      break;
    case 2:
      erase_cells(cursor_.y, 0, cols(), selective);
      g.meta(cursor_.y).wrapped = false;
      break;
    default:
      break;
  }
}

void Screen::erase_chars(std::uint32_t n) {
  cursor_.pending_wrap = false;
  // The page's width is the limit here, not the right margin: on 10 columns with the cursor at 7,
  // five characters erase 7 to 9.
  auto x1 = static_cast<std::uint16_t>(std::min<std::uint32_t>(cursor_.x + n, cols()));
  erase_cells(cursor_.y, cursor_.x, x1, false);
}

// Shifts cells right to open a gap at `x`; what passes `right` is lost. With x = 2, n = 3 and
// right = 9, cells 2 to 6 move to 5 to 9, the old 7 to 9 vanish and 2 to 4 become blank.
void Screen::insert_blanks(std::uint16_t y, std::uint16_t x, std::uint16_t n, std::uint16_t right) {
  Grid& g = grid();
  Cell* r = g.row(y);
  const auto end = static_cast<std::uint16_t>(right + 1);
  n = std::min<std::uint16_t>(n, static_cast<std::uint16_t>(end - x));
  const Cell b = blank();
  // A wide character cut where the blanks go, or by the margin as it moves, goes whole, as
  // in xterm: no half of it is left standing.
  auto cut = [&](std::uint16_t head) {
    r[head] = b;
    r[head + 1] = b;
    g.drop_tails(y, head, static_cast<std::uint16_t>(head + 2));
  };
  // Three places can split a wide character: the start of the gap, the right margin, and the last
  // cell that is kept, whose right half would be pushed out.
  if (r[x].has(Cell::spacer) && x > 0) cut(static_cast<std::uint16_t>(x - 1));
  if (end < cols() && r[end].has(Cell::spacer)) cut(right);
  if (end - n > x && r[end - n - 1].has(Cell::wide)) cut(static_cast<std::uint16_t>(end - n - 1));
  // The tails of the lost cells go before the others shift into their columns.
  g.drop_tails(y, static_cast<std::uint16_t>(end - n), end);
  // Source and target overlap, so the copy runs from the right end to read each cell before it is
  // overwritten.
  std::copy_backward(r + x, r + end - n, r + end);
  g.shift_tails(y, x, static_cast<std::uint16_t>(end - n), n);
  std::fill(r + x, r + x + n, b);
  g.mark_dirty(y);
}

void Screen::insert_chars(std::uint32_t n) {
  // The pending wrap ends even if the cursor is outside the margins and nothing is inserted.
  cursor_.pending_wrap = false;
  if (cursor_.x < left_ || cursor_.x > right_) return;
  insert_blanks(cursor_.y, cursor_.x,
                static_cast<std::uint16_t>(std::min<std::uint32_t>(n, right_ + 1u - cursor_.x)),
                right_);
}

// The reverse of insert_chars(): with the cursor at 2, n = 3 and a right margin of 9, cells 5 to 9
// move to 2 to 6 and 7 to 9 become blank.
void Screen::delete_chars(std::uint32_t n) {
  cursor_.pending_wrap = false;
  if (cursor_.x < left_ || cursor_.x > right_) return;
  Grid& g = grid();
  std::uint16_t x = cursor_.x;
  std::uint16_t end = static_cast<std::uint16_t>(right_ + 1);
  auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(n, end - x));
  clear_wide_overlap(cursor_.y, x, static_cast<std::uint16_t>(x + count));
  Cell* r = g.row(cursor_.y);
  if (end < cols() && r[end - 1].has(Cell::wide)) r[end - 1] = blank();
  g.drop_tails(cursor_.y, x, static_cast<std::uint16_t>(x + count));
  std::copy(r + x + count, r + end, r + x);
  // The tails follow their cells; a negative distance means left.
  g.shift_tails(cursor_.y, static_cast<std::uint16_t>(x + count), end, -count);
  std::fill(r + end - count, r + end, blank());
  // The cell now at x may be the tail of a wide character whose head was deleted.
  if (r[x].has(Cell::spacer)) r[x] = blank();
  g.mark_dirty(cursor_.y);
}

// Moves rows [top, bottom] of columns [left, right] up by n (down when n < 0).
static void shift_rows(Grid& g, std::uint16_t top, std::uint16_t bottom, std::uint16_t left,
                       std::uint16_t right, int n, Cell blank) {
  std::uint16_t x1 = static_cast<std::uint16_t>(right + 1);
  int height = bottom - top + 1;
  // A shift by the full height or more copies nothing and just clears the region.
  int count = std::min(std::abs(n), height);
  if (n > 0) {
    // Going up, rows are copied from the top so that each is read before it is overwritten: for
    // rows 2 to 5 and n = 1, 3 goes to 2, 4 to 3 and 5 to 4, then 5 is cleared. Going down starts
    // at the bottom for the same reason.
    for (int y = top; y + count <= bottom; ++y) {
      g.copy_cells(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(y + count), left, x1);
    }
    for (int y = bottom - count + 1; y <= bottom; ++y) {
      g.clear_cells(static_cast<std::uint16_t>(y), left, x1, blank);
    }
  } else {
    for (int y = bottom; y - count >= top; --y) {
      g.copy_cells(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(y - count), left, x1);
    }
    for (int y = top; y < top + count; ++y) {
      g.clear_cells(static_cast<std::uint16_t>(y), left, x1, blank);
    }
  }
  g.mark_dirty(top, bottom);
}

void Screen::scroll_region_up(std::uint16_t n) {
  Grid& g = grid();
  n = std::min<std::uint16_t>(n, static_cast<std::uint16_t>(bottom_ - top_ + 1));
  if (!full_width(left_, right_, cols())) {
    shift_rows(g, top_, bottom_, left_, right_, n, blank());
    return;
  }
  std::size_t dropped = 0;
  // Only a scroll of the whole primary page feeds the scrollback; lines leaving a smaller region,
  // or the alternate page, are gone.
  if (!alternate_active_ && top_ == 0 && bottom_ + 1 == rows()) {
    std::size_t grown = 0;
    // Must run before the grid scrolls, while the leaving rows are still in place. A push that
    // does not make the scrollback grow counts as a dropped line: three pushes with one growth
    // give two.
    for (std::uint16_t i = 0; i < n; ++i) grown += scrollback_.push_row(g, i, styles_) ? 1 : 0;
    dropped = n - grown;
    if (viewport_offset_ != 0) {
      // Keep a scrolled-back viewport on the same lines while output goes on below.
      std::size_t wanted = viewport_offset_ + n;
      // An offset of 10 becomes 12 after two lines. At the size of the scrollback it can grow no
      // further, and the view then shows other lines.
      viewport_offset_ = std::min(wanted, scrollback_.size());
      if (grown < n || viewport_offset_ != wanted) viewport_changed_ = true;
    }
  }
  g.scroll_up(top_, bottom_, n, blank());
  if (ScreenListener* l = line_listener()) {
    l->rows_scrolled(alternate_active_, Row(top_), Row(bottom_), n);
    if (dropped != 0) l->history_dropped(RowCount(static_cast<std::uint32_t>(dropped)));
  }
}

void Screen::scroll_up(std::uint32_t n) {
  // Limited before the cast: 70000 cut straight to 16 bits would become 4464.
  scroll_region_up(static_cast<std::uint16_t>(std::min<std::uint32_t>(n, rows())));
}

void Screen::scroll_down(std::uint32_t n) {
  Grid& g = grid();
  auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(n, bottom_ - top_ + 1u));
  if (!full_width(left_, right_, cols())) {
    shift_rows(g, top_, bottom_, left_, right_, -count, blank());
  } else {
    g.scroll_down(top_, bottom_, count, blank());
    if (ScreenListener* l = line_listener()) {
      // A negative count tells the listener that the rows moved down.
      l->rows_scrolled(alternate_active_, Row(top_), Row(bottom_), -count);
    }
  }
}

void Screen::insert_lines(std::uint32_t n) {
  // Outside the margins the sequence does nothing, and the cursor stays too.
  if (cursor_.y < top_ || cursor_.y > bottom_ || cursor_.x < left_ || cursor_.x > right_) return;
  moved();
  Grid& g = grid();
  auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(n, bottom_ - cursor_.y + 1u));
  if (!full_width(left_, right_, cols())) {
    shift_rows(g, cursor_.y, bottom_, left_, right_, -count, blank());
  } else {
    g.scroll_down(cursor_.y, bottom_, count, blank());
    if (ScreenListener* l = line_listener()) {
      l->rows_scrolled(alternate_active_, Row(cursor_.y), Row(bottom_), -count);
    }
  }
  // The cursor ends at the left margin, on the same row.
  cursor_.x = left_;
}

void Screen::delete_lines(std::uint32_t n) {
  if (cursor_.y < top_ || cursor_.y > bottom_ || cursor_.x < left_ || cursor_.x > right_) return;
  moved();
  Grid& g = grid();
  auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(n, bottom_ - cursor_.y + 1u));
  if (!full_width(left_, right_, cols())) {
    shift_rows(g, cursor_.y, bottom_, left_, right_, count, blank());
  } else {
    // Scrolls the grid directly instead of through scroll_region_up(), so deleted lines do not
    // enter the scrollback, even from row 0 of a full page.
    g.scroll_up(cursor_.y, bottom_, count, blank());
    if (ScreenListener* l = line_listener()) {
      l->rows_scrolled(alternate_active_, Row(cursor_.y), Row(bottom_), count);
    }
  }
  cursor_.x = left_;
}

void Screen::insert_columns(std::uint32_t n) { each_region_row([&] { insert_chars(n); }); }

void Screen::delete_columns(std::uint32_t n) { each_region_row([&] { delete_chars(n); }); }

template <class F>
void Screen::each_region_row(F&& edit) {
  // DECIC and DECDC act on every row of the region, at the cursor's column.
  if (cursor_.y < top_ || cursor_.y > bottom_ || cursor_.x < left_ || cursor_.x > right_) return;
  // The edits work at the cursor, so it is moved from row to row and put back whole, with its
  // pending wrap, which each edit clears.
  CursorState keep = cursor_;
  for (std::uint16_t y = top_; y <= bottom_; ++y) {
    cursor_.y = y;
    edit();
  }
  cursor_ = keep;
}

void Screen::alignment_test() {
  // The pattern covers the page whatever margins were set, and the cursor can then go home to its
  // first cell.
  reset_margins();
  Grid& g = grid();
  for (std::uint16_t y = 0; y < rows(); ++y) {
    g.clear_row(y, Cell{});
    Cell* r = g.row(y);
    std::fill(r, r + cols(), Cell{'E', 0, 0});
  }
  // Both copies of the origin mode are cleared before the cursor moves.
  cursor_.origin = false;
  modes_.origin = false;
  cursor_to(0, 0);
}

}  // namespace vexa::vt
