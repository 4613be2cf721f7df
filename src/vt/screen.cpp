// screen: printing, cursor motion, character sets, saved cursor, alternate screen, resets,
// rows from the top of the scrollback and the viewport.
#include "vt/detail/screen.h"

#include <algorithm>

#include "unicode/graphemes.h"
#include "unicode/width.h"
#include "vt/detail/cell_runs.h"

namespace vexa::vt {

namespace {

// DEC special graphics for 0x5F..0x7E.
constexpr char32_t dec_special[] = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
    0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
};

}  // namespace

// A size of 0 is raised to 1 in both directions, so each page has at least one cell and
// expressions such as `rows() - 1` cannot go below zero.
Screen::Screen(std::uint16_t cols, std::uint16_t rows)
    : primary_(std::max<std::uint16_t>(cols, 1), std::max<std::uint16_t>(rows, 1)),
      alternate_(std::max<std::uint16_t>(cols, 1), std::max<std::uint16_t>(rows, 1)) {
  // Margins and tab stops are worked out from the page size, so the grids must exist first.
  reset_margins();
  reset_tabs();
}

Cell Screen::blank() {
  // Erased cells take the pen's background only (xterm's back-colour erase).
  const Style& pen = cursor_.pen;
  // A default background needs no entry in the style table. Otherwise only the colour is copied:
  // an underlined pen on red erases to red blanks without the underline.
  if (pen.bg.kind == Color::Kind::default_color) return Cell{};
  Style s;
  s.bg = pen.bg;
  return Cell::blank(intern(s));
}

// Frees unused styles and tries once more. If the table is still full the result is 0, the default
// style: the text stays and only its look is lost. `also` names a further grid whose cells hold
// style ids.
std::uint16_t Screen::intern_compacted(const Style& s, Grid* also) {
  compact_styles(also);
  const std::uint32_t id = styles_.intern(s);
  return id == StyleTable::full ? 0 : static_cast<std::uint16_t>(id);
}

std::uint16_t Screen::intern_pen() {
  // Cleared first: interning may compact, which marks the pen again.
  pen_dirty_ = false;
  cursor_.pen_id = intern(cursor_.pen);
  return cursor_.pen_id;
}

// Works in two passes: mark the ids that cells use, then rewrite each cell with its new id. Both
// passes must walk the same grids: one left out of the first could lose its styles, one left out
// of the second would keep outdated ids.
void Screen::compact_styles(Grid* also) {
  std::vector<std::uint8_t> used(styles_.size(), 0);
  // An alternate page never shown holds default cells only.
  Grid* alternate = alternate_used_ ? &alternate_ : nullptr;
  for (Grid* g : {&primary_, alternate, also}) {
    if (!g) continue;
    for (std::uint16_t y = 0; y < g->rows(); ++y) {
      const Cell* r = g->row(y);
      for (std::uint16_t x = 0; x < g->cols(); ++x) used[r[x].style] = 1;
    }
  }
  // `remap` is indexed by the old id, so each cell may be translated just once.
  std::vector<std::uint16_t> remap = styles_.compact(used);
  for (Grid* g : {&primary_, alternate, also}) {
    if (!g) continue;
    for (std::uint16_t y = 0; y < g->rows(); ++y) {
      Cell* r = g->row(y);
      for (std::uint16_t x = 0; x < g->cols(); ++x) r[x].style = remap[r[x].style];
    }
  }
  // Saved cursors re-intern on restore; the pen re-interns when next used.
  for (CursorState* c : {&saved_primary_, &saved_alternate_}) c->pen_id = 0;
  cursor_.pen_id = 0;
  pen_dirty_ = true;
}

// A pending single shift wins over the set in GL. Zero means that none is pending, and the mask
// keeps the index within the four sets.
Charset Screen::current_charset() const {
  std::uint8_t g = single_shift_ != 0 ? single_shift_ : cursor_.gl;
  return cursor_.charsets[g & 3];
}

void Screen::wrap_line() {
  Grid& g = grid();
  // The mark must be set before index(), which moves the cursor off this row or scrolls the row
  // away, perhaps into the scrollback.
  g.meta(cursor_.y).wrapped = true;
  index();
  cursor_.x = left_;
}

// A character in the last column leaves the cursor there with the wrap pending. The row is left
// only when another character arrives, so a line that just fits causes no blank row.
void Screen::resolve_pending_wrap() {
  if (!cursor_.pending_wrap) return;
  if (modes_.autowrap) {
    wrap_line();
  } else {
    cursor_.pending_wrap = false;
  }
}

// Prepares for a write to columns [x0, x1) by blanking the halves that lie outside it; the caller
// deals with the cells inside. With a wide character in columns 4 and 5, a write to [5, 6) blanks
// column 4. The blanked half keeps its style, and so its background.
void Screen::clear_wide_overlap(std::uint16_t y, std::uint16_t x0, std::uint16_t x1) {
  // Writing over half of a wide character erases the other half.
  Grid& g = grid();
  Cell* r = g.row(y);
  if (x0 < cols() && r[x0].has(Cell::spacer) && x0 > 0) {
    r[x0 - 1] = Cell::blank(r[x0 - 1].style);
    g.drop_tails(y, static_cast<std::uint16_t>(x0 - 1), x0);
  }
  if (x1 > 0 && x1 <= cols() && r[x1 - 1].has(Cell::wide) && x1 < cols()) {
    r[x1] = Cell::blank(r[x1].style);
  }
}

void Screen::print_ascii_general(const std::uint8_t* begin, const std::uint8_t* end) {
  // Insert mode, another character set or a single shift needs a decision for each character, so
  // the run goes through print() one byte at a time.
  if (modes_.insert || current_charset() != Charset::ascii || single_shift_ != 0) {
    for (const std::uint8_t* p = begin; p < end; ++p) print(*p);
    return;
  }
  Grid& g = grid();
  const std::uint32_t protect = cursor_.protect ? Cell::protect : 0;
  const std::uint16_t pen = pen_id();
  // Each pass fills one row at most. On 10 columns with the cursor at 7, "abcdef" puts "abc" in 7
  // to 9 and leaves a wrap pending; the next pass wraps, writes "def" in 0 to 2 and leaves the
  // cursor at 3.
  while (begin < end) {
    resolve_pending_wrap();
    std::uint16_t right = right_edge();
    std::uint16_t x = cursor_.x;
    std::size_t room = static_cast<std::size_t>(right - x + 1);
    std::size_t n = std::min(room, static_cast<std::size_t>(end - begin));
    auto x1 = static_cast<std::uint16_t>(x + n);
    // Fetched after the wrap is resolved, since wrapping changes the cursor's row and may scroll
    // the grid.
    Cell* row = g.row_span(cursor_.y, x1);
    if (row[x].has(Cell::spacer) || row[x1 - 1].has(Cell::wide)) {
      clear_wide_overlap(cursor_.y, x, x1);
    }
    // Only cells flagged as clusters have tails.
    if (!g.meta(cursor_.y).tails.empty() &&
        std::any_of(row + x, row + x1, [](const Cell& c) { return c.has(Cell::grapheme); })) {
      g.drop_tails(cursor_.y, x, x1);
    }
    detail::write_ascii_cells(row + x, begin, n, protect, pen, link_);
    g.mark_dirty(cursor_.y);
    begin += n;
    // Remembers the cell for a combining character that may follow. attach_to_previous() later
    // changes last_cp_ but not rep_cp_, so REP repeats the base character.
    has_last_ = true;
    last_x_ = static_cast<std::uint16_t>(x1 - 1);
    last_y_ = cursor_.y;
    last_cp_ = begin[-1];
    rep_cp_ = last_cp_;
    cluster_state_ = {};
    if (n == room) {
      cursor_.x = right;
      cursor_.pending_wrap = true;
      if (!modes_.autowrap) {
        // Without autowrap the rest of the run overwrites the last column.
        if (begin < end) {
          // In the example above the row ends in "abf". Only the bits change, as write_ascii_cells
          // has just set this cell's style and link.
          g.row(cursor_.y)[right].bits = end[-1] | protect;
          last_cp_ = end[-1];
          rep_cp_ = last_cp_;
          begin = end;
        }
        cursor_.pending_wrap = false;
      }
    } else {
      cursor_.x = x1;
    }
  }
}

// Joins `cp` to the character printed last instead of giving it a cell. Nothing happens when that
// cell is no longer known, lies outside the grid, or is empty or a spacer.
void Screen::attach_to_previous(char32_t cp) {
  Grid& g = grid();
  if (!has_last_ || last_y_ >= g.rows() || last_x_ >= g.cols()) return;
  Cell& c = g.row(last_y_)[last_x_];
  if (c.empty() || c.has(Cell::spacer)) return;
  // VS16 asks for emoji presentation, and a second regional indicator makes a flag: a narrow
  // base becomes wide when there is room.
  const bool widens = (cp == unicode::kVariationSelector16 && unicode::is_emoji(c.cp())) ||
                      (unicode::is_regional_indicator(cp) &&
                       unicode::is_regional_indicator(c.cp()) && !c.has(Cell::grapheme));
  // The base can grow only while the cursor still stands just behind it on the same row. In the
  // last column it stays narrow and `cp` is still attached.
  if (widens && !c.has(Cell::wide) && last_x_ + 1 < cols() && last_y_ == cursor_.y &&
      cursor_.x == last_x_ + 1 && !cursor_.pending_wrap) {
    c.bits |= Cell::wide;
    Cell& s = g.row(last_y_)[last_x_ + 1];
    // The neighbour is about to become a spacer. If it was the head of a wide character, that
    // character's right half has to go first.
    clear_wide_overlap(last_y_, static_cast<std::uint16_t>(last_x_ + 1),
                       static_cast<std::uint16_t>(last_x_ + 2));
    // Only cells flagged as clusters have tails.
    if (s.has(Cell::grapheme)) {
      g.drop_tails(last_y_, static_cast<std::uint16_t>(last_x_ + 1),
                   static_cast<std::uint16_t>(last_x_ + 2));
    }
    s = Cell{Cell::spacer, c.style, c.link};
    cursor_.x = static_cast<std::uint16_t>(last_x_ + 2);
    // With the right edge at 9 and the base in column 8, the cursor would land on 10; it is held
    // at 9 with the wrap pending, as after any character that fills the row.
    if (cursor_.x > right_edge()) {
      cursor_.x = right_edge();
      cursor_.pending_wrap = true;
    }
  }
  // The grapheme flag and the tail are created together. Other code looks at the flag alone to
  // decide whether there are tails to drop, so one must not exist without the other.
  if (c.has(Cell::grapheme)) {
    g.append_tail(last_y_, last_x_, cp);
  } else {
    c.bits |= Cell::grapheme;
    g.start_tail(last_y_, last_x_, cp);
  }
  g.mark_dirty(last_y_);
  last_cp_ = cp;
}

char32_t Screen::translate(char32_t cp) const {
  Charset set = current_charset();
  if (set == Charset::dec_special && cp >= 0x5F && cp <= 0x7E) return dec_special[cp - 0x5F];
  if (set == Charset::uk && cp == '#') return 0x00A3;
  return cp;
}


// Makes room for the character and then hands it to put_character(). Wrapping and inserting come
// first because they move the cursor or the cells; wide halves and tails under the new cells are
// cleared last.
void Screen::place_general(char32_t cp, int width) {
  Grid& g = grid();
  resolve_pending_wrap();
  std::uint16_t right = right_edge();
  if (width == 2 && cursor_.x >= right) {
    if (right == left_ || !modes_.autowrap) {
      // No room for a wide character at all: it is not shown.
      if (right == left_) return;
      // Without autowrap the character moves one column left, so that both halves fit in the last
      // two columns.
      cursor_.x = static_cast<std::uint16_t>(right - 1);
    } else {
      // The character goes to the next row; what stands in the last column stays, as in
      // xterm. An empty one becomes the gap that a reflow knows to close.
      Cell& c = g.row(cursor_.y)[cursor_.x];
      if (c.bits == 0) c = Cell{Cell::spacer_head, pen_id(), 0};
      wrap_line();
      // The cursor now stands on another row and column, so the edge is asked for again.
      right = right_edge();
    }
  }
  std::uint16_t x = cursor_.x;
  // Cells are shifted only if some remain to the right of the new character. At the right edge it
  // simply overwrites.
  if (modes_.insert && x + width <= right) {
    insert_blanks(cursor_.y, x, static_cast<std::uint16_t>(width), right);
  }
  auto x1 = static_cast<std::uint16_t>(x + width);
  Cell* r = g.row_span(cursor_.y, x1);
  if (r[x].has(Cell::spacer) || r[x1 - 1].has(Cell::wide)) clear_wide_overlap(cursor_.y, x, x1);
  // Only cells flagged as clusters have tails.
  if (r[x].has(Cell::grapheme) || r[x1 - 1].has(Cell::grapheme)) g.drop_tails(cursor_.y, x, x1);
  put_character(r, cp, width, x, right);
}

void Screen::repeat_last(std::uint32_t n) {
  // Copied before the loop, because print() records a repeat character of its own.
  char32_t cp = rep_cp_;
  if (cp == 0) return;
  // A screenful is the most REP can show; more only costs time.
  n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(cols()) * rows());
  for (std::uint32_t i = 0; i < n; ++i) {
    has_last_ = false;  // the repeated character starts a cluster of its own
    print(cp);
  }
}

void Screen::backspace() {
  // Under reverse wraparound the wrap state counts as a column of its own: BS only leaves it,
  // so that the next character overwrites the last one printed.
  const bool leaves_wrap = cursor_.pending_wrap && reverse_wraps();
  moved();
  if (!leaves_wrap) step_back(1);
}

// Crossing to the row above counts as one column. With margins 0 and 9, five steps back from
// column 2 use three to reach column 9 above, and the other two end at column 7. From the top
// margin the way leads to the bottom margin.
void Screen::step_back(std::uint32_t n) {
  const bool wrap = reverse_wraps();
  for (;;) {
    const std::uint16_t left = cursor_.x >= left_ ? left_ : 0;
    if (!wrap || n <= static_cast<std::uint32_t>(cursor_.x - left)) {
      // Computed in 64 bits, so a huge `n` stops at the left limit instead of wrapping round.
      cursor_.x = static_cast<std::uint16_t>(std::max<std::int64_t>(left, cursor_.x - std::int64_t{n}));
      return;
    }
    n -= cursor_.x - left + 1u;
    const std::uint16_t up = cursor_.y == 0 ? static_cast<std::uint16_t>(rows() - 1)
                                            : static_cast<std::uint16_t>(cursor_.y - 1);
    cursor_.y = cursor_.y == top_ ? bottom_ : up;
    cursor_.x = right_;
  }
}

void Screen::carriage_return() {
  moved();
  // A cursor already left of the margin goes to column 0, not right to the margin.
  cursor_.x = cursor_.x >= left_ ? left_ : 0;
}

void Screen::linefeed() {
  // index() comes before the carriage return, because it scrolls only if the cursor's column lies
  // between the margins; returning first could bring an outside cursor in. The same order holds in
  // next_line().
  index();
  if (modes_.linefeed_newline) carriage_return();
}

// At the bottom margin the region scrolls and the cursor stays; outside the left and right margins
// nothing scrolls. Below the region the cursor goes down to the last row and stops there.
void Screen::index() {
  moved();
  if (cursor_.y == bottom_) {
    if (cursor_.x >= left_ && cursor_.x <= right_) scroll_region_up(1);
  } else if (cursor_.y + 1 < rows()) {
    ++cursor_.y;
  }
}

void Screen::reverse_index() {
  moved();
  // The mirror of index(): only the top margin scrolls, and a cursor above the region stops at row
  // 0.
  if (cursor_.y == top_) {
    if (cursor_.x >= left_ && cursor_.x <= right_) scroll_down(1);
  } else if (cursor_.y > 0) {
    --cursor_.y;
  }
}

void Screen::next_line() {
  index();
  carriage_return();
}

void Screen::tab(std::uint32_t n) {
  std::uint16_t right = right_edge();
  // A tab that cannot move leaves a pending wrap waiting, as xterm does: the next character
  // still goes to the next row.
  if (cursor_.x >= right) {
    has_last_ = false;
    return;
  }
  moved();
  while (n-- > 0 && cursor_.x < right) {
    // Steps at least once, so a cursor standing on a stop at 8 goes on to 16. With no stop ahead
    // it ends at the right edge.
    do {
      ++cursor_.x;
    } while (cursor_.x < right && !tabs_[cursor_.x]);
  }
}

void Screen::back_tab(std::uint32_t n) {
  moved();
  // CBT goes back past the left margin, as xterm's does.
  while (n-- > 0 && cursor_.x > 0) {
    // Column 0 ends the search although reset_tabs() sets no stop there.
    do {
      --cursor_.x;
    } while (cursor_.x > 0 && !tabs_[cursor_.x]);
  }
}

void Screen::clamp_cursor() {
  cursor_.x = clamp_to(cursor_.x, {0, cols() - 1});
  cursor_.y = clamp_to(cursor_.y, {0, rows() - 1});
}

// Rows count from 0. On 24 rows, 4 and 99 give the region 4 to 23. A refused region leaves both
// the margins and the cursor as they were.
void Screen::set_top_bottom(std::uint32_t top, std::uint32_t bottom) {
  bottom = std::min<std::uint32_t>(bottom, rows() - 1u);
  // A region must hold two lines at least, else the sequence is ignored.
  if (top >= bottom) return;
  top_ = static_cast<std::uint16_t>(top);
  bottom_ = static_cast<std::uint16_t>(bottom);
  cursor_to(0, 0);
}

void Screen::set_left_right(std::uint32_t left, std::uint32_t right) {
  // Without the margin mode the request is ignored, so the margins stay at the full width that
  // set_left_right_mode(false) gave them.
  if (!modes_.left_right_margins) return;
  right = std::min<std::uint32_t>(right, cols() - 1u);
  if (left >= right) return;
  left_ = static_cast<std::uint16_t>(left);
  right_ = static_cast<std::uint16_t>(right);
  cursor_to(0, 0);
}

void Screen::reset_margins() {
  top_ = 0;
  bottom_ = static_cast<std::uint16_t>(rows() - 1);
  left_ = 0;
  right_ = static_cast<std::uint16_t>(cols() - 1);
}

void Screen::reset_tabs() {
  // One entry for each column; 20 columns get stops at 8 and 16.
  tabs_.assign(cols(), false);
  for (std::size_t x = 8; x < tabs_.size(); x += 8) tabs_[x] = true;
}

void Screen::set_tab_stop() {
  if (cursor_.x < tabs_.size()) tabs_[cursor_.x] = true;
}

// 0 clears the stop at the cursor, 3 and 5 clear all of them, and other values do nothing.
void Screen::clear_tab_stop(std::uint32_t mode) {
  if (mode == 0) {
    if (cursor_.x < tabs_.size()) tabs_[cursor_.x] = false;
  } else if (mode == 3 || mode == 5) {
    std::fill(tabs_.begin(), tabs_.end(), false);
  }
}

void Screen::designate(std::uint8_t g, Charset set) { cursor_.charsets[g & 3] = set; }

// Each page has a slot of its own. The whole state is kept: position, pen, character sets, origin
// mode, protection and pending wrap.
void Screen::save_cursor() {
  (alternate_active_ ? saved_alternate_ : saved_primary_) = cursor_;
}

void Screen::restore_cursor() {
  const CursorState& saved = alternate_active_ ? saved_alternate_ : saved_primary_;
  cursor_ = saved;
  // The page may have become smaller since the save, so the position is brought back inside it.
  // The pen is committed again because compact_styles() clears the saved style ids.
  clamp_cursor();
  commit_pen();
}

void Screen::enter_alternate(bool clear, bool save) {
  // Must come before the switch, since save_cursor() picks its slot by the active page.
  if (save) save_cursor();
  if (alternate_active_) {
    if (clear) {
      for (std::uint16_t y = 0; y < rows(); ++y) alternate_.clear_row(y, blank());
      if (listener_) listener_->page_cleared(true);
    }
    return;
  }
  // The hidden page takes on the primary's size here, before anything is drawn on it.
  if (alternate_.cols() != primary_.cols() || alternate_.rows() != primary_.rows()) {
    alternate_.resize(primary_.cols(), primary_.rows(), Cell{});
  }
  alternate_active_ = true;
  // Set before the rows are cleared: blank() may compact the styles, and compact_styles() passes
  // over a page that has not been used.
  alternate_used_ = true;
  has_last_ = false;
  if (clear) {
    for (std::uint16_t y = 0; y < rows(); ++y) alternate_.clear_row(y, blank());
    if (listener_) listener_->page_cleared(true);
  }
  alternate_.mark_all_dirty();
  viewport_offset_ = 0;
  viewport_changed_ = true;
}

void Screen::leave_alternate(bool restore, bool clear) {
  if (!alternate_active_) {
    if (restore) restore_cursor();
    return;
  }
  if (clear) {
    for (std::uint16_t y = 0; y < rows(); ++y) alternate_.clear_row(y, blank());
    if (listener_) listener_->page_cleared(true);
  }
  // Switched before the restore, so that restore_cursor() reads the primary page's slot. Without a
  // restore the cursor keeps its place from the alternate page, as both pages share it.
  alternate_active_ = false;
  has_last_ = false;
  primary_.mark_all_dirty();
  if (restore) restore_cursor();
  clamp_cursor();
  viewport_changed_ = true;
}

void Screen::set_origin(bool on) {
  // Kept in two places: the cursor's copy is saved and restored with it.
  cursor_.origin = on;
  modes_.origin = on;
  cursor_to(0, 0);
}

void Screen::set_left_right_mode(bool on) {
  modes_.left_right_margins = on;
  if (!on) {
    left_ = 0;
    right_ = static_cast<std::uint16_t>(cols() - 1);
  }
}

void Screen::set_columns(std::uint16_t cols) {
  // The new width has to be in place before reset_margins() derives the right margin from it.
  resize(cols, rows());
  reset_margins();
  erase_display(2, false);
  cursor_to(0, 0);
}

void Screen::set_cursor_style(std::uint32_t ps) {
  switch (ps) {
    case 0:
      cursor_style_ = default_cursor_style_;
      cursor_blink_style_ = default_cursor_blink_;
      break;
    case 1: cursor_style_ = CursorStyle::block; cursor_blink_style_ = true; break;
    case 2: cursor_style_ = CursorStyle::block; cursor_blink_style_ = false; break;
    case 3: cursor_style_ = CursorStyle::underline; cursor_blink_style_ = true; break;
    case 4: cursor_style_ = CursorStyle::underline; cursor_blink_style_ = false; break;
    case 5: cursor_style_ = CursorStyle::bar; cursor_blink_style_ = true; break;
    case 6: cursor_style_ = CursorStyle::bar; cursor_blink_style_ = false; break;
    // An unknown value returns early, leaving both the style and the blink mode alone.
    default: return;
  }
  modes_.cursor_blink = cursor_blink_style_;
}

void Screen::set_default_cursor(CursorStyle style, bool blink) {
  // Compared before the defaults are overwritten. A cursor still on the old default follows the
  // new one; a shape that a program has chosen stays.
  bool was_default =
      cursor_style_ == default_cursor_style_ && cursor_blink_style_ == default_cursor_blink_;
  default_cursor_style_ = style;
  default_cursor_blink_ = blink;
  if (was_default) set_cursor_style(0);
}

void Screen::mark_prompt(PromptMark mark) {
  // Stored with the row, where scroll_viewport_prompts() looks for it.
  grid().meta(cursor_.y).prompt = mark;
}

// The cursor's position is left alone; the margins, pen, character sets and both saved cursors go
// back to their defaults.
void Screen::soft_reset() {
  // DECSTR: modes and state, not the screen's content.
  modes_.insert = false;
  modes_.origin = false;
  modes_.autowrap = true;
  modes_.cursor_keys_application = false;
  modes_.keypad_application = false;
  modes_.cursor_visible = true;
  modes_.reverse_wrap = false;
  modes_.reverse_wrap_extended = false;
  modes_.left_right_margins = false;
  cursor_.origin = false;
  cursor_.pen = Style{};
  cursor_.pen_id = 0;
  cursor_.protect = false;
  // Neither kind of protection holds for what comes after: erases are plain erases again.
  iso_protection_ = false;
  cursor_.charsets = {};
  cursor_.gl = 0;
  cursor_.pending_wrap = false;
  single_shift_ = 0;
  link_ = 0;
  reset_margins();
  saved_primary_ = saved_alternate_ = CursorState{};
}

void Screen::hard_reset() {
  // The whole object is replaced below, so whatever has to outlive a reset is copied out here and
  // put back afterwards. A new setting that should survive needs both steps.
  bool pull = pull_scrollback_;
  CursorStyle style = default_cursor_style_;
  bool blink = default_cursor_blink_;
  std::optional<std::size_t> limit = scrollback_.limit();
  // RIS leaves 132-column mode for 80 columns, as DECCOLM's reset does.
  std::uint16_t c = modes_.column_132 ? 80 : primary_.cols();
  std::uint16_t r = primary_.rows();
  ScreenListener* listener = listener_;
  *this = Screen(c, r);
  listener_ = listener;
  if (listener_) listener_->screen_reset();
  scrollback_.set_limit(limit);
  pull_scrollback_ = pull;
  set_default_cursor(style, blink);
  viewport_changed_ = true;
}

// Rows count from the top of the scrollback. With 100 lines of history, row 99 is the newest of
// them and row 100 the screen's first; a row past the end gives an empty line.
void Screen::read_row(std::size_t row, LineCells& out) const {
  std::size_t h = history_size();
  if (row < h) {
    scrollback_.read(row, out);
  } else if (row - h < rows()) {
    read_grid_row(grid(), static_cast<std::uint16_t>(row - h), styles_, out);
  } else {
    out.clear();
  }
}

std::string Screen::row_text(std::size_t row) const {
  std::size_t h = history_size();
  if (row >= h && row - h < rows()) return grid().row_text(static_cast<std::uint16_t>(row - h));
  LineCells line;
  read_row(row, line);
  return line.text();
}

// The offset counts rows up from the live screen, so a negative `delta` scrolls back. With 50 rows
// of history and an offset of 10, a delta of -100 asks for 110 and gets 50.
void Screen::scroll_viewport_rows(std::int64_t delta) {
  std::int64_t offset = static_cast<std::int64_t>(viewport_offset_) - delta;
  offset = std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(history_size()));
  if (static_cast<std::size_t>(offset) != viewport_offset_) viewport_changed_ = true;
  viewport_offset_ = static_cast<std::size_t>(offset);
}

void Screen::scroll_viewport_to_top() { scroll_viewport_to_row(0); }

void Screen::scroll_viewport_to_bottom() {
  if (viewport_offset_ != 0) viewport_changed_ = true;
  viewport_offset_ = 0;
}

void Screen::scroll_viewport_to_row(std::size_t row) {
  // With 100 rows of history, row 30 becomes offset 70. A row on the live screen gives offset 0.
  std::size_t top = std::min(row, history_size());
  std::size_t offset = history_size() - top;
  if (offset != viewport_offset_) viewport_changed_ = true;
  viewport_offset_ = offset;
}

void Screen::scroll_viewport_prompts(std::int64_t delta) {
  // Prompt rows, from the top of the scrollback; the viewport's top moves to the one that
  // lies `delta` prompts away.
  auto is_prompt = [&](std::size_t row) {
    std::size_t h = history_size();
    PromptMark m = row < h ? scrollback_.prompt(row)
                           : grid().meta(static_cast<std::uint16_t>(row - h)).prompt;
    return m == PromptMark::prompt;
  };
  std::size_t top = viewport_top();
  std::size_t total = total_rows();
  std::size_t row = top;
  // The search starts beside the top row, so a prompt on that row does not count. With prompts at
  // 5, 12 and 20 and the top at 15, a delta of -2 passes 12 and stops at 5.
  while (delta < 0 && row > 0) {
    --row;
    if (is_prompt(row) && ++delta == 0) break;
  }
  while (delta > 0 && row + 1 < total) {
    ++row;
    if (is_prompt(row) && --delta == 0) break;
  }
  // Too few prompts below shows the bottom; too few above leaves `row` at 0, which shows the top.
  if (delta != 0) {
    if (delta > 0) {
      scroll_viewport_to_bottom();
      return;
    }
  }
  scroll_viewport_to_row(row);
}

void Screen::set_scrollback_limit(std::optional<std::size_t> limit) {
  const std::size_t before = scrollback_.size();
  scrollback_.set_limit(limit);
  const std::size_t dropped = before - scrollback_.size();
  if (dropped == 0) return;
  // The viewport may have been showing lines that are now gone, so it moves to the oldest one
  // left.
  if (viewport_offset_ > history_size()) {
    viewport_offset_ = history_size();
    viewport_changed_ = true;
  }
  if (ScreenListener* l = line_listener()) {
    l->history_dropped(RowCount(static_cast<std::uint32_t>(dropped)));
  }
}

// Reading clears the flag, so a change is reported once.
bool Screen::take_viewport_changed() {
  bool changed = viewport_changed_;
  viewport_changed_ = false;
  return changed;
}

}  // namespace vexa::vt
