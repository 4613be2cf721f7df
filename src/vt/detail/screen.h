// screen: the primary and alternate pages, the cursor and its saved state, margins, tab
// stops, character sets, the pen, the mode state, the scrollback and the viewport. Dispatch
// calls its operations, named for what they do; it knows nothing of bytes or sequences.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unicode/graphemes.h"
#include "unicode/width.h"
#include "vt/cell.h"
#include "vt/detail/break_memo.h"
#include "vt/detail/cell_runs.h"
#include "vt/detail/grid.h"
#include "vt/detail/modes.h"
#include "vt/detail/scrollback.h"
#include "vt/detail/style_table.h"
#include "vt/screen_listener.h"

namespace vexa::vt {

enum class Charset : std::uint8_t { ascii, dec_special, uk };

struct CursorState {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  bool pending_wrap = false;
  Style pen;
  std::uint16_t pen_id = 0;
  bool protect = false;
  std::array<Charset, 4> charsets{};
  std::uint8_t gl = 0;
  bool origin = false;
};

class Screen {
 public:
  Screen(std::uint16_t cols, std::uint16_t rows);

  std::uint16_t cols() const { return grid().cols(); }
  std::uint16_t rows() const { return grid().rows(); }
  const Grid& grid() const { return alternate_active_ ? alternate_ : primary_; }
  Grid& grid() { return alternate_active_ ? alternate_ : primary_; }
  bool alternate_active() const { return alternate_active_; }

  Modes& modes() { return modes_; }
  const Modes& modes() const { return modes_; }
  void set_listener(ScreenListener* listener) { listener_ = listener; }
  const CursorState& cursor() const { return cursor_; }
  const StyleTable& styles() const { return styles_; }
  const Scrollback& scrollback() const { return scrollback_; }
  // The history's line limit (none keeps every line). Lines over a lower limit go at once,
  // and a viewport scrolled into them moves to what is left.
  void set_scrollback_limit(std::optional<std::size_t> limit);

  // The pen: SGR edits it, then commits so cells take its id (interned when next used).
  Style& pen() { return cursor_.pen; }
  void commit_pen() { pen_dirty_ = true; }
  void set_link(std::uint16_t link) { link_ = link; }
  std::uint16_t link() const { return link_; }
  // DECSCA guards what it marks from the selective erases only; SPA/EPA (ISO 6429) from
  // every erase. Both mark the same cell flag: the last one used says which erases it holds
  // against.
  void set_protect(bool on) {
    cursor_.protect = on;
    iso_protection_ = false;
  }
  void set_iso_protect(bool on) {
    cursor_.protect = on;
    iso_protection_ = true;
  }

  // Text.
  // Inline, with the common case of each step inline too: text of other scripts comes one
  // code point at a time.
  [[gnu::always_inline]] void print(char32_t cp) {
    if (cp < 0x80) cp = translate(cp);
    single_shift_ = 0;
    // One table read gives the width and whether the break test has a quick answer.
    const unicode::CharProperties props = unicode::char_properties(cp);
    int width = cp >= 0x20 && cp < 0x7F ? 1 : props.width();
    if (has_last_ && last_cp_ != 0) {
      bool continues = false;
      if (modes_.grapheme_clusters &&
          !unicode::others_break(cluster_state_, unicode::char_properties(last_cp_), props)) {
        continues = !break_memo_.breaks(cluster_state_, last_cp_, cp);
      }
      if (continues || width == 0) {
        attach_to_previous(cp);
        return;
      }
    } else {
      cluster_state_ = {};
      // Nothing to attach to: a lone mark still shows, on a cell of its own.
      if (width == 0) width = 1;
    }
    place(cp, width);
  }
  // Bytes from begin up to `readable` may be read, even past the run's end.
  [[gnu::always_inline]] void print_ascii(const std::uint8_t* begin, const std::uint8_t* end,
                                          const std::uint8_t* readable) {
    // Most runs fit before the margin, over cells of no wide character or cluster, with no
    // unusual mode on: they are a copy and a few stores. The rest go the general way.
    const auto n = static_cast<std::size_t>(end - begin);
    if (!cursor_.pending_wrap && !modes_.insert && single_shift_ == 0 &&
        cursor_.charsets[cursor_.gl & 3] == Charset::ascii && cursor_.x + n <= right_edge()) {
      Grid& g = grid();
      const std::uint16_t x = cursor_.x;
      Cell* row = g.row_span(cursor_.y, static_cast<std::uint16_t>(x + n));
      if (((row[x].bits | row[x + n - 1].bits) & (Cell::spacer | Cell::wide)) == 0 &&
          (g.meta(cursor_.y).tails.empty() || no_clusters(row + x, n))) {
        const std::uint32_t protect = cursor_.protect ? Cell::protect : 0;
        if (n <= 8 && x + 8u <= g.cols() && readable - begin >= 8) {
          detail::write_ascii_cells8(row + x, begin, n, protect,
                                     pen_id() | static_cast<std::uint32_t>(link_) << 16);
        } else {
          detail::write_ascii_cells(row + x, begin, n, protect, pen_id(), link_);
        }
        g.mark_dirty(cursor_.y);
        cursor_.x = static_cast<std::uint16_t>(x + n);
        has_last_ = true;
        last_x_ = static_cast<std::uint16_t>(x + n - 1);
        last_y_ = cursor_.y;
        last_cp_ = rep_cp_ = end[-1];
        cluster_state_ = {};
        return;
      }
    }
    print_ascii_general(begin, end);
  }
  void repeat_last(std::uint32_t n);
  // A control function came: REP has nothing to repeat until the next graphic character.
  void forget_last_graphic() { rep_cp_ = 0; }

  // C0 movement.
  void backspace();
  // n steps left; with reverse wraparound a step from the left margin goes to the right
  // margin of the row above, and from the top row to the bottom row.
  void step_back(std::uint32_t n);
  void carriage_return();
  void linefeed();  // LF, VT, FF: index, plus carriage return under LNM
  void index();
  void reverse_index();
  void next_line();
  void tab(std::uint32_t n);
  void back_tab(std::uint32_t n);

  // Cursor motion; rows and columns are 0-based, relative to the origin under DECOM. Inline:
  // full-screen programs send these between most runs of text. Every move ends in clamp_to:
  // a relative one within the bounds of a step, an absolute one within those of a placement.
  void cursor_up(std::uint32_t n) { cursor_step(0, n); }
  void cursor_down(std::uint32_t n) { cursor_step(1, n); }
  void cursor_forward(std::uint32_t n) { cursor_step(2, n); }
  // CUU, CUD, CUF and CUB by dir 0..3, with no branch on which: programs mix them at random.
  void cursor_step(unsigned dir, std::uint32_t n) {
    moved();
    if (dir == 3 && (modes_.reverse_wrap | modes_.reverse_wrap_extended)) [[unlikely]] {
      step_back(n);
      return;
    }
    const std::int64_t d = n;
    const std::int64_t dy[4] = {-d, d, 0, 0};
    const std::int64_t dx[4] = {0, 0, d, -d};
    cursor_.y = clamp_to(cursor_.y + dy[dir & 3], step_rows());
    cursor_.x = clamp_to(cursor_.x + dx[dir & 3], step_cols());
  }
  void cursor_to(std::uint32_t row, std::uint32_t col) {
    cursor_to_row(row);
    cursor_to_column(col);
  }
  void cursor_to_column(std::uint32_t col) {
    moved();
    const Bounds b = place_cols();
    cursor_.x = clamp_to(b.first + std::int64_t{col}, b);
  }
  void cursor_to_row(std::uint32_t row) {
    moved();
    const Bounds b = place_rows();
    cursor_.y = clamp_to(b.first + std::int64_t{row}, b);
  }

  // Erase. Selective forms spare protected cells.
  void erase_display(std::uint32_t mode, bool selective);
  void erase_line(std::uint32_t mode, bool selective);
  void erase_chars(std::uint32_t n);
  void insert_chars(std::uint32_t n);
  void delete_chars(std::uint32_t n);
  void insert_lines(std::uint32_t n);
  void delete_lines(std::uint32_t n);
  void insert_columns(std::uint32_t n);
  void delete_columns(std::uint32_t n);
  void scroll_up(std::uint32_t n);
  void scroll_down(std::uint32_t n);
  void alignment_test();

  // Margins, 0-based and inclusive.
  void set_top_bottom(std::uint32_t top, std::uint32_t bottom);
  void set_left_right(std::uint32_t left, std::uint32_t right);
  std::uint16_t top() const { return top_; }
  std::uint16_t bottom() const { return bottom_; }
  std::uint16_t left() const { return left_; }
  std::uint16_t right() const { return right_; }

  // Tab stops.
  void set_tab_stop();
  void clear_tab_stop(std::uint32_t mode);

  // Character sets.
  void designate(std::uint8_t g, Charset set);
  void lock_shift(std::uint8_t g) { cursor_.gl = g; }
  void single_shift(std::uint8_t g) { single_shift_ = g; }

  void save_cursor();
  void restore_cursor();

  // 47, 1047 and 1049.
  void enter_alternate(bool clear, bool save);
  void leave_alternate(bool restore, bool clear);

  void set_origin(bool on);
  void set_left_right_mode(bool on);
  // DECCOLM: the column count changes and the screen clears.
  void set_columns(std::uint16_t cols);

  void soft_reset();
  void hard_reset();

  // A new size. The primary screen reflows; the alternate one is cut or padded.
  void resize(std::uint16_t cols, std::uint16_t rows);
  void set_resize_pull_scrollback(bool on) { pull_scrollback_ = on; }

  // Cursor look.
  CursorStyle cursor_style() const { return cursor_style_; }
  bool cursor_style_blink() const { return cursor_blink_style_; }
  // DECSCUSR; 0 returns to the default.
  void set_cursor_style(std::uint32_t ps);
  void set_default_cursor(CursorStyle style, bool blink);

  // Marks for OSC 133 on the cursor's row.
  void mark_prompt(PromptMark mark);

  // Rows counted from the top of the scrollback: the scrollback, then the active page.
  std::size_t history_size() const { return alternate_active_ ? 0 : scrollback_.size(); }
  std::size_t total_rows() const { return history_size() + rows(); }
  void read_row(std::size_t row, LineCells& out) const;
  std::string row_text(std::size_t row) const;

  // The viewport: how many rows it sits above the bottom.
  std::size_t viewport_offset() const { return viewport_offset_; }
  std::size_t viewport_top() const { return history_size() - viewport_offset_; }
  void scroll_viewport_rows(std::int64_t delta);  // negative is up, into the scrollback
  void scroll_viewport_to_top();
  void scroll_viewport_to_bottom();
  void scroll_viewport_to_row(std::size_t row);
  void scroll_viewport_prompts(std::int64_t delta);
  // Set when the viewport moved or the scrollback changed under a scrolled viewport.
  bool take_viewport_changed();

  // Interned hyperlink ids are the Terminal's; the screen only stores and reports them.
  // Returns how many cells and scrollback runs it looked at.
  template <class F>
  std::size_t for_each_link(F&& fn) const;

 private:
  Cell blank();  // an erased cell: the pen's background, no text
  // Compacts the table when it is full, keeping the styles of the grids and of `also`.
  std::uint16_t intern(const Style& s, Grid* also = nullptr) {
    const std::uint32_t id = styles_.intern(s);
    return id != StyleTable::full ? static_cast<std::uint16_t>(id) : intern_compacted(s, also);
  }
  std::uint16_t intern_compacted(const Style& s, Grid* also);
  std::uint16_t pen_id() { return pen_dirty_ ? intern_pen() : cursor_.pen_id; }
  std::uint16_t intern_pen();
  // The right margin, or the screen edge when past it.
  std::uint16_t right_edge() const {
    return cursor_.x <= right_ ? right_ : static_cast<std::uint16_t>(cols() - 1);
  }
  // The first and last row (or column) a cursor move may reach.
  struct Bounds {
    std::int64_t first;
    std::int64_t last;
  };
  static std::uint16_t clamp_to(std::int64_t at, Bounds b) {
    return static_cast<std::uint16_t>(std::clamp(at, b.first, b.last));
  }
  // A step stays within the margins it starts inside, or the page when outside them.
  Bounds step_rows() const {
    return {cursor_.y >= top_ ? top_ : 0, cursor_.y <= bottom_ ? bottom_ : rows() - 1};
  }
  Bounds step_cols() const { return {cursor_.x >= left_ ? left_ : 0, right_edge()}; }
  // A placement counts from the margins and stays within them under DECOM; else the page.
  Bounds place_rows() const {
    return cursor_.origin ? Bounds{top_, bottom_} : Bounds{0, rows() - 1};
  }
  Bounds place_cols() const {
    return cursor_.origin ? Bounds{left_, right_} : Bounds{0, cols() - 1};
  }
  // The charset's character for an ASCII code point.
  char32_t translate(char32_t cp) const;
  // Writes a character that starts a cluster at the cursor.
  [[gnu::always_inline]] void place(char32_t cp, int width) {
    // Mostly there is room on the row, over cells of no wide character or cluster, and no
    // unusual mode is on.
    const std::uint16_t x = cursor_.x;
    const auto x1 = static_cast<std::uint16_t>(x + width);
    const std::uint16_t right = right_edge();
    Grid& g = grid();
    Cell* r = g.row_span(cursor_.y, x1);
    if (!cursor_.pending_wrap && !modes_.insert && x1 - 1 <= right &&
        ((r[x].bits | r[x1 - 1].bits) & (Cell::spacer | Cell::wide | Cell::grapheme)) == 0) {
      put_character(r, cp, width, x, right);
      return;
    }
    place_general(cp, width);
  }
  // Writes the cells of a character that starts a cluster at column x of the cursor's row r,
  // once room is made, and moves the cursor past it.
  [[gnu::always_inline]] void put_character(Cell* r, char32_t cp, int width, std::uint16_t x,
                                            std::uint16_t right) {
    const std::uint32_t flags = cursor_.protect ? Cell::protect : 0;
    const std::uint16_t pen = pen_id();
    r[x] = Cell{cp | flags | (width == 2 ? Cell::wide : 0), pen, link_};
    if (width == 2) r[x + 1] = Cell{Cell::spacer | flags, pen, link_};
    grid().mark_dirty(cursor_.y);
    has_last_ = true;
    last_x_ = x;
    last_y_ = cursor_.y;
    last_cp_ = cp;
    rep_cp_ = cp;
    const auto x1 = static_cast<std::uint16_t>(x + width);
    cursor_.pending_wrap = x1 > right;
    cursor_.x = x1 > right ? right : x1;
  }
  void place_general(char32_t cp, int width);
  void print_ascii_general(const std::uint8_t* begin, const std::uint8_t* end);
  // Whether none of a few cells holds a cluster (and so a tail); false for many cells.
  static bool no_clusters(const Cell* cells, std::size_t n) {
    if (n > 16) return false;
    std::uint32_t any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= cells[i].bits;
    return (any & Cell::grapheme) == 0;
  }
  // Onto the page, after a restore or a resize.
  void clamp_cursor();
  // After any cursor motion: no pending wrap, and marks no longer join the last cell.
  void moved() {
    cursor_.pending_wrap = false;
    has_last_ = false;
  }
  // Steps left from the left margin wrap: 1045, or 45 under autowrap.
  bool reverse_wraps() const {
    return modes_.reverse_wrap_extended || (modes_.reverse_wrap && modes_.autowrap);
  }
  void wrap_line();
  // The listener while it follows lines: scrolls and dropped history lines are told to it
  // only then.
  ScreenListener* line_listener() const {
    return listener_ != nullptr && listener_->follows_lines() ? listener_ : nullptr;
  }
  void scroll_region_up(std::uint16_t n);
  void clear_wide_overlap(std::uint16_t y, std::uint16_t x0, std::uint16_t x1);
  // Moves the cells from x to the margin `right` n columns right and blanks the n at x (ICH,
  // insert mode).
  void insert_blanks(std::uint16_t y, std::uint16_t x, std::uint16_t n, std::uint16_t right);
  void write_wide_cell(char32_t cp);
  void attach_to_previous(char32_t cp);
  template <class F>
  void each_region_row(F&& edit);
  // Wraps (autowrap) or drops the pending wrap before text is written.
  void resolve_pending_wrap();
  void erase_cells(std::uint16_t y, std::uint16_t x0, std::uint16_t x1, bool selective);
  void reset_margins();
  void reset_tabs();
  // Fills `map` when given.
  void reflow(std::uint16_t cols, std::uint16_t rows, ReflowMap* map);
  void compact_styles(Grid* also);
  Charset current_charset() const;

  Grid primary_;
  Grid alternate_;
  bool alternate_active_ = false;
  bool alternate_used_ = false;  // shown at least once, so its cells may hold styles
  Scrollback scrollback_;
  StyleTable styles_;
  Modes modes_;
  CursorState cursor_;
  bool pen_dirty_ = false;  // cursor_.pen_id is stale
  CursorState saved_primary_;
  CursorState saved_alternate_;
  std::uint16_t link_ = 0;
  bool iso_protection_ = false;
  std::uint16_t top_ = 0;
  std::uint16_t bottom_ = 0;
  std::uint16_t left_ = 0;
  std::uint16_t right_ = 0;
  std::vector<bool> tabs_;
  std::uint8_t single_shift_ = 0;
  // The last printed cell, where zero-width code points and cluster continuations go.
  bool has_last_ = false;
  std::uint16_t last_x_ = 0;
  std::uint16_t last_y_ = 0;
  char32_t last_cp_ = 0;
  unicode::GraphemeBreakState cluster_state_;
  BreakMemo break_memo_;
  char32_t rep_cp_ = 0;  // the last graphic character, for REP
  bool pull_scrollback_ = false;
  CursorStyle cursor_style_ = CursorStyle::block;
  bool cursor_blink_style_ = false;
  CursorStyle default_cursor_style_ = CursorStyle::block;
  bool default_cursor_blink_ = false;
  std::size_t viewport_offset_ = 0;
  bool viewport_changed_ = false;
  ScreenListener* listener_ = nullptr;
};

template <class F>
std::size_t Screen::for_each_link(F&& fn) const {
  std::size_t scanned = 0;
  for (const Grid* g : {&primary_, &alternate_}) {
    for (std::uint16_t y = 0; y < g->rows(); ++y) {
      const Cell* r = g->row(y);
      for (std::uint16_t x = 0; x < g->cols(); ++x) {
        if (r[x].link != 0) fn(r[x].link);
      }
    }
    scanned += std::size_t{g->rows()} * g->cols();
  }
  return scanned + scrollback_.for_each_link(fn);
}

}  // namespace vexa::vt
