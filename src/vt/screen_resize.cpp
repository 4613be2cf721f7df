// screen_resize: a new size. The primary screen reflows: soft-wrapped lines rejoin and wrap
// again at the new width, in the scrollback too, and the cursor keeps its place in the text.
// The alternate screen is cut or padded, as full-screen programs redraw it anyway.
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

  std::vector<LineCells> out;  // the rows for the screen, from its first row on
  std::size_t cursor_row = cur.y;
  std::size_t cursor_col = cur.x;
  Scrollback history;
  history.set_limit(scrollback_.limit());
  // Rows put into `history` here, by number, to tell how many its limit dropped.
  std::size_t pushed = 0;
  auto to_history = [&](const LineCells& line) {
    history.push_line(line);
    ++pushed;
  };
  if (map) {
    map->rewrapped_ = rewrap_all;
    map->old_history_ = scrollback_.size();
    map->old_content_ = scrollback_.size() + used;
    map->content_end_ = map->old_content_;
  }

  if (!rewrap_all) {
    history = std::move(scrollback_);
    pushed = history.size();
    out.resize(used);
    for (std::uint16_t y = 0; y < used; ++y) read_grid_row(primary_, y, styles_, out[y]);
  } else {
    // Walk history then screen rows as one sequence, joining soft-wrapped chains.
    const std::size_t h = scrollback_.size();
    const std::size_t total = h + used;
    const std::size_t cursor_src = h + cur.y;
    std::size_t i = 0;
    LineCells src;
    std::vector<LineCells> wrapped_rows;
    while (i < total) {
      LineCells logical;
      std::optional<std::size_t> track;
      std::optional<std::size_t> screen_start;  // offset where old screen row 0 begins
      bool more = true;
      while (more && i < total) {
        if (i < h) {
          scrollback_.read(i, src);
        } else {
          read_grid_row(primary_, static_cast<std::uint16_t>(i - h), styles_, src);
        }
        if (i == h) screen_start = logical.cells.size();
        if (map) {
          map->old_rows_.push_back({static_cast<std::uint32_t>(map->line_first_.size()),
                                    static_cast<std::uint32_t>(logical.cells.size())});
        }
        if (i == cursor_src) track = logical.cells.size() + cur.x + (cur.pending_wrap ? 1 : 0);
        more = src.wrapped;
        if (logical.cells.empty()) logical.prompt = src.prompt;
        std::size_t len = src.cells.size();
        if (more) {
          while (len > 0 && src.cells[len - 1].has(Cell::spacer_head)) --len;
        } else {
          len = used_length(src);
        }
        append_cells(logical, src, 0, len);
        ++i;
      }
      wrapped_rows.clear();
      std::optional<Position> cursor_pos;
      if (map) map->line_first_.push_back(static_cast<std::uint32_t>(map->new_starts_.size()));
      rewrap(logical, cols, wrapped_rows, track, cursor_pos, map ? &map->new_starts_ : nullptr);
      std::optional<Position> screen_pos;
      if (screen_start) {
        std::vector<LineCells> scratch;
        rewrap(logical, cols, scratch, screen_start, screen_pos);
      }
      for (std::size_t k = 0; k < wrapped_rows.size(); ++k) {
        bool on_screen = i > h && (!screen_start || k >= screen_pos->row);
        if (on_screen) {
          if (cursor_pos && cursor_pos->row == k) {
            cursor_row = out.size();
            cursor_col = cursor_pos->col;
          }
          out.push_back(std::move(wrapped_rows[k]));
        } else {
          to_history(wrapped_rows[k]);
        }
      }
      if (cursor_pos && cursor_pos->row >= wrapped_rows.size()) {
        // The cursor stood past the text: keep it as far to the right, rows added as needed.
        cursor_row = out.size() + cursor_pos->row - wrapped_rows.size();
        cursor_col = cursor_pos->col;
      }
    }
    if (map) {
      map->line_first_.push_back(static_cast<std::uint32_t>(map->new_starts_.size()));
      map->content_end_ = map->new_starts_.size();
    }
    while (out.size() <= cursor_row) out.emplace_back();
  }

  // Too many rows: the top ones go to the scrollback, but the cursor stays on the screen.
  while (out.size() > rows && cursor_row > 0) {
    to_history(out.front());
    out.erase(out.begin());
    --cursor_row;
  }
  if (out.size() > rows) out.resize(rows);
  // Room to spare: lines come back from the scrollback when the option asks for it.
  if (pull_scrollback_) {
    std::size_t pull = std::min<std::size_t>(rows - out.size(), history.size());
    pushed -= pull;
    if (pull > 0) {
      std::vector<LineCells> pulled(pull);
      for (std::size_t k = pull; k-- > 0;) history.pop_newest(pulled[k]);
      out.insert(out.begin(), std::make_move_iterator(pulled.begin()),
                 std::make_move_iterator(pulled.end()));
      cursor_row += pull;
    }
  }

  Grid grid(cols, rows);
  for (std::size_t y = 0; y < out.size(); ++y) {
    const LineCells& line = out[y];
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
  scrollback_ = std::move(history);
  if (map) {
    map->dropped_ = pushed - scrollback_.size();
    map->new_history_ = scrollback_.size();
    map->rows_ = rows;
    map->cols_ = cols;
  }
  cur.y = static_cast<std::uint16_t>(std::min<std::size_t>(cursor_row, rows - 1u));
  cur.x = static_cast<std::uint16_t>(std::min<std::size_t>(cursor_col, cols - 1u));
}

}  // namespace vexa::vt
