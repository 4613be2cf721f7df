// screen_resize: a new size. The primary screen reflows: soft-wrapped lines rejoin and wrap
// again at the new width, in the scrollback too, and the cursor keeps its place in the text.
// A reflow gathers the old rows one logical line at a time, splits each again at the new
// width, and tells the reflow map where the line's old and new rows start. The alternate
// screen is cut or padded, as full-screen programs redraw it anyway.
#include <algorithm>

#include "vt/detail/screen.h"

namespace vexa::vt {

namespace {

bool blank_default(const Cell& c) {
  return c.empty() && c.style == 0 && c.link == 0 && !c.has(Cell::spacer_head) &&
         !c.has(Cell::spacer);
}

std::uint16_t local_style(LineCells& dst, const Style& s) {
  for (std::size_t i = 0; i < dst.styles.size(); ++i) {
    if (dst.styles[i] == s) return static_cast<std::uint16_t>(i);
  }
  dst.styles.push_back(s);
  return static_cast<std::uint16_t>(dst.styles.size() - 1);
}

// Appends src's cells [from, to) to dst, remapping styles and tails.
void append_cells(LineCells& dst, const LineCells& src, std::size_t from, std::size_t to) {
  for (std::size_t x = from; x < to; ++x) {
    Cell c = src.cells[x];
    c.style = local_style(dst, src.style(c));
    if (c.has(Cell::grapheme)) {
      if (const std::u32string* t = src.tail(static_cast<std::uint16_t>(x))) {
        dst.tails.emplace_back(static_cast<std::uint16_t>(dst.cells.size()), *t);
      }
    }
    dst.cells.push_back(c);
  }
}

// The used length of a row that ends a logical line: without trailing default blanks.
std::size_t used_length(const LineCells& row) {
  std::size_t n = row.cells.size();
  while (n > 0 && blank_default(row.cells[n - 1])) --n;
  return n;
}

struct Position {
  std::size_t row;
  std::size_t col;
};

// Splits a logical line into rows of `cols`, appending them to `out`. `track` is a cell
// offset in the line whose new position is reported (none when past the end).
// `starts`, when given, gets the offset in the line where each row starts.
void rewrap(const LineCells& line, std::uint16_t cols, std::vector<LineCells>& out,
            std::optional<std::size_t> track, std::optional<Position>& tracked,
            std::vector<std::uint32_t>* starts = nullptr) {
  std::size_t n = line.cells.size();
  std::size_t at = 0;
  do {
    LineCells row;
    row.prompt = at == 0 ? line.prompt : PromptMark::none;
    if (cols == 1 && at < n && line.cells[at].has(Cell::wide)) {
      // One column cannot hold a wide character: it is not shown there, as one printed into a
      // single column is not. Its cell stays, blank in its style, so the text keeps its place.
      if (track && *track >= at && *track < at + 2) tracked = Position{out.size(), 0};
      if (starts) starts->push_back(static_cast<std::uint32_t>(at));
      row.cells.push_back(Cell::blank(local_style(row, line.style(line.cells[at]))));
      at += at + 1 < n && line.cells[at + 1].has(Cell::spacer) ? 2 : 1;
      row.wrapped = at < n;
      out.push_back(std::move(row));
      continue;
    }
    std::size_t take = std::min<std::size_t>(cols, n - at);
    // A wide character must not be split: it moves to the next row behind a spacer head.
    bool split_wide = take == cols && at + take < n && take > 1 &&
                      line.cells[at + take - 1].has(Cell::wide);
    if (split_wide) --take;
    if (track && *track >= at && *track < at + take) tracked = Position{out.size(), *track - at};
    if (starts) starts->push_back(static_cast<std::uint32_t>(at));
    append_cells(row, line, at, at + take);
    if (split_wide) row.cells.push_back(Cell{Cell::spacer_head, 0, 0});
    at += take;
    row.wrapped = at < n;
    out.push_back(std::move(row));
  } while (at < n);
  if (track && !tracked && *track >= n) {
    std::size_t extra = *track - n;
    std::size_t col = out.back().cells.size() + extra;
    if (extra == 0 && col >= cols) {
      // Just past a full row: the cursor waits at its last column.
      tracked = Position{out.size() - 1, static_cast<std::size_t>(cols - 1)};
    } else {
      tracked = Position{out.size() - 1 + col / cols, col % cols};
    }
  }
}


// One logical line of the old rows: its cells joined across soft wraps, where the cursor and
// the old screen's first row fall in it, where each of its old rows began, and whether its
// last row was a screen row.
struct OldLine {
  LineCells cells;
  std::optional<std::size_t> cursor;
  std::optional<std::size_t> screen_start;
  std::vector<std::uint32_t> row_starts;
  bool ends_on_screen = false;

  void clear() {
    cells.clear();
    cursor.reset();
    screen_start.reset();
    row_starts.clear();
    ends_on_screen = false;
  }
};

// The old rows as one sequence: the history, then the primary page's rows that hold content.
struct OldRows {
  const Scrollback& history;
  const Grid& page;
  const StyleTable& styles;
  std::size_t total;
  std::size_t cursor_row;     // in the sequence
  std::size_t cursor_offset;  // the cursor's column, one further while a wrap is pending

  void read(std::size_t i, LineCells& out) const {
    if (i < history.size()) {
      history.read(i, out);
    } else {
      read_grid_row(page, static_cast<std::uint16_t>(i - history.size()), styles, out);
    }
  }
};

// What a reflow puts out: the new page's rows from its first on, the new history, and where
// the cursor lands; and one logical line's new rows with where each starts in it.
struct NewRows {
  std::vector<LineCells> page;
  Scrollback history;
  std::size_t pushed = 0;  // rows put into `history` here, to tell how many its limit dropped
  std::size_t cursor_row = 0;
  std::size_t cursor_col = 0;
  std::vector<LineCells> split;
  std::vector<std::uint32_t> starts;

  void to_history(const LineCells& line) {
    history.push_line(line);
    ++pushed;
  }
};

// Gathers the old rows from i on that make one logical line (a chain of soft wraps) into
// `line`; returns the row after them.
std::size_t gather_line(const OldRows& old, std::size_t i, LineCells& row, OldLine& line) {
  line.clear();
  bool more = true;
  while (more && i < old.total) {
    old.read(i, row);
    if (i == old.history.size()) line.screen_start = line.cells.cells.size();
    line.row_starts.push_back(static_cast<std::uint32_t>(line.cells.cells.size()));
    if (i == old.cursor_row) line.cursor = line.cells.cells.size() + old.cursor_offset;
    more = row.wrapped;
    if (line.cells.cells.empty()) line.cells.prompt = row.prompt;
    std::size_t len = row.cells.size();
    if (more) {
      while (len > 0 && row.cells[len - 1].has(Cell::spacer_head)) --len;
    } else {
      len = used_length(row);
    }
    append_cells(line.cells, row, 0, len);
    ++i;
  }
  line.ends_on_screen = i > old.history.size();
  return i;
}

// Wraps a logical line at the new width and hands its rows on: those from the old screen's
// first row on to the new page, the rest to the history. The cursor goes with its cell.
void resplit_line(const OldLine& line, std::uint16_t cols, NewRows& out) {
  out.split.clear();
  out.starts.clear();
  std::optional<Position> cursor_pos;
  rewrap(line.cells, cols, out.split, line.cursor, cursor_pos, &out.starts);
  std::optional<Position> screen_pos;
  if (line.screen_start) {
    std::vector<LineCells> scratch;
    rewrap(line.cells, cols, scratch, line.screen_start, screen_pos);
  }
  for (std::size_t k = 0; k < out.split.size(); ++k) {
    const bool on_page = line.ends_on_screen && (!line.screen_start || k >= screen_pos->row);
    if (!on_page) {
      out.to_history(out.split[k]);
      continue;
    }
    if (cursor_pos && cursor_pos->row == k) {
      out.cursor_row = out.page.size();
      out.cursor_col = cursor_pos->col;
    }
    out.page.push_back(std::move(out.split[k]));
  }
  if (cursor_pos && cursor_pos->row >= out.split.size()) {
    // The cursor stood past the text: keep it as far to the right, rows added as needed.
    out.cursor_row = out.page.size() + cursor_pos->row - out.split.size();
    out.cursor_col = cursor_pos->col;
  }
}

}  // namespace

void Screen::resize(std::uint16_t cols, std::uint16_t rows) {
  cols = std::max<std::uint16_t>(cols, 1);
  rows = std::max<std::uint16_t>(rows, 1);
  if (cols == primary_.cols() && rows == primary_.rows() && cols == alternate_.cols() &&
      rows == alternate_.rows()) {
    return;
  }
  std::uint16_t old_cols = primary_.cols();
  // Only worth its memory when someone follows rows.
  std::optional<ReflowMap> map;
  if (listener_) map.emplace();
  if (alternate_active_) {
    alternate_.resize(cols, rows, Cell{});
    reflow(cols, rows, map ? &*map : nullptr);
  } else {
    reflow(cols, rows, map ? &*map : nullptr);
    alternate_.resize(cols, rows, Cell{});
  }
  reset_margins();
  std::vector<bool> tabs(cols, false);
  for (std::size_t x = 0; x < cols; ++x) {
    tabs[x] = x < old_cols && x < tabs_.size() ? tabs_[x] : (x % 8 == 0 && x != 0);
  }
  tabs_ = std::move(tabs);
  cursor_.pending_wrap = false;
  clamp_cursor();
  for (CursorState* s : {&saved_primary_, &saved_alternate_}) {
    s->x = std::min<std::uint16_t>(s->x, static_cast<std::uint16_t>(cols - 1));
    s->y = std::min<std::uint16_t>(s->y, static_cast<std::uint16_t>(rows - 1));
  }
  has_last_ = false;
  viewport_offset_ = std::min(viewport_offset_, history_size());
  viewport_changed_ = true;
  if (map) listener_->reflowed(*map);
}

void Screen::reflow(std::uint16_t cols, std::uint16_t rows, ReflowMap* map) {
  // The cursor that lives on the primary screen: the live one, or the one saved on entering
  // the alternate screen.
  CursorState& cur = alternate_active_ ? saved_primary_ : cursor_;
  const std::uint16_t old_rows = primary_.rows();
  cur.y = std::min<std::uint16_t>(cur.y, static_cast<std::uint16_t>(old_rows - 1));
  const bool rewrap_all = cols != primary_.cols();

  // Rows below the cursor that hold nothing are not content.
  std::uint16_t used = static_cast<std::uint16_t>(cur.y + 1);
  for (std::uint16_t y = static_cast<std::uint16_t>(old_rows - 1); y > cur.y; --y) {
    const Cell* r = primary_.row(y);
    if (std::any_of(r, r + primary_.cols(), [](const Cell& c) { return !blank_default(c); })) {
      used = static_cast<std::uint16_t>(y + 1);
      break;
    }
  }

  NewRows out;
  out.cursor_row = cur.y;
  out.cursor_col = cur.x;
  out.history.set_limit(scrollback_.limit());
  if (map) map->begin(rewrap_all, scrollback_.size(), scrollback_.size() + used);

  if (!rewrap_all) {
    out.history = std::move(scrollback_);
    out.pushed = out.history.size();
    out.page.resize(used);
    for (std::uint16_t y = 0; y < used; ++y) read_grid_row(primary_, y, styles_, out.page[y]);
  } else {
    const std::size_t h = scrollback_.size();
    const OldRows old{scrollback_, primary_, styles_, h + used, h + cur.y,
                      std::size_t{cur.x} + (cur.pending_wrap ? 1 : 0)};
    LineCells row;
    OldLine line;
    for (std::size_t i = 0; i < old.total;) {
      i = gather_line(old, i, row, line);
      resplit_line(line, cols, out);
      if (map) map->add_line(line.row_starts, out.starts);
    }
    while (out.page.size() <= out.cursor_row) out.page.emplace_back();
  }

  // Too many rows: the top ones go to the scrollback, but the cursor stays on the screen.
  while (out.page.size() > rows && out.cursor_row > 0) {
    out.to_history(out.page.front());
    out.page.erase(out.page.begin());
    --out.cursor_row;
  }
  if (out.page.size() > rows) out.page.resize(rows);
  // Room to spare: lines come back from the scrollback when the option asks for it.
  if (pull_scrollback_) {
    std::size_t pull = std::min<std::size_t>(rows - out.page.size(), out.history.size());
    out.pushed -= pull;
    if (pull > 0) {
      std::vector<LineCells> pulled(pull);
      for (std::size_t k = pull; k-- > 0;) out.history.pop_newest(pulled[k]);
      out.page.insert(out.page.begin(), std::make_move_iterator(pulled.begin()),
                      std::make_move_iterator(pulled.end()));
      out.cursor_row += pull;
    }
  }

  Grid grid(cols, rows);
  for (std::size_t y = 0; y < out.page.size(); ++y) {
    const LineCells& line = out.page[y];
    auto gy = static_cast<std::uint16_t>(y);
    Cell* r = grid.row(gy);
    std::size_t n = std::min<std::size_t>(line.cells.size(), cols);
    for (std::size_t x = 0; x < n; ++x) {
      Cell c = line.cells[x];
      c.style = intern(line.style(c), &grid);
      r[x] = c;
    }
    if (n > 0 && n == cols && r[n - 1].has(Cell::wide)) r[n - 1] = Cell{};
    for (const auto& t : line.tails) {
      if (t.first < n) grid.set_tail(gy, t.first, t.second);
    }
    grid.meta(gy).wrapped = line.wrapped && n == line.cells.size();
    grid.meta(gy).prompt = line.prompt;
  }
  primary_ = std::move(grid);
  scrollback_ = std::move(out.history);
  if (map) map->finish(out.pushed - scrollback_.size(), scrollback_.size(), rows, cols);
  cur.y = static_cast<std::uint16_t>(std::min<std::size_t>(out.cursor_row, rows - 1u));
  cur.x = static_cast<std::uint16_t>(std::min<std::size_t>(out.cursor_col, cols - 1u));
}

}  // namespace vexa::vt
