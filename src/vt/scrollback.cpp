// scrollback: line encoding and the bounded block store.
//
// Cell records: 0x00 an empty cell, 0x20..0x7E an ASCII cell, 0x03 and three bytes any other
// cell (the low 24 bits of its Cell::bits: code point, wide, spacer head; a wide cell's spacer
// is implied), 0x07 for a protected one (its flag is above those bits). Cells never hold C0 controls, so these markers cannot clash with text, and a
// plain ASCII cell's bits are its record byte, which keeps the common row a byte copy. Other
// cells take a fixed size rather than UTF-8: text that mixes scripts would otherwise mispredict
// a branch on the length of nearly every character. Grapheme tails come before the records,
// when the line has any (flag bit 3): their length in bytes, then per tail its column, a
// count and that many code points of three bytes; so the records of a row are written in one
// pass.
#include "vt/detail/scrollback.h"

#include <algorithm>
#include <cstring>

#include "vt/detail/cell_records.h"
#include "vt/detail/cell_runs.h"

namespace vexa::vt {

namespace {

using detail::cell_record;
using detail::protect_shift;
using detail::rec_cell;
using detail::rec_protect;

constexpr std::uint8_t flag_tails = 8;
constexpr std::size_t tail_cp = 3;  // code points of tails in three bytes: no branch on a length

// Blocks hold many lines; a line larger than this gets a block of its own size.
constexpr std::size_t block_size = 64 * 1024;

template <class T>
void put(char* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

template <class T>
T get(const char* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

namespace detail {

std::size_t run_count(const char* line) { return get<std::uint16_t>(line + 7); }

RunRecord run_at(const char* line, std::size_t i) {
  const char* at = line + line_header + get<std::uint32_t>(line + 3) + i * run_size;
  RunRecord r{get<std::uint16_t>(at), get<std::uint16_t>(at + 2), Style{}};
  std::memcpy(&r.style, at + 4, sizeof(Style));
  return r;
}

}  // namespace detail

void read_grid_row(const Grid& grid, std::uint16_t y, const StyleTable& table, LineCells& out) {
  out.clear();
  const Cell* r = grid.row(y);
  out.cells.assign(r, r + grid.cols());
  // Rows hold few styles: a short list of (screen id, line index) pairs does the mapping.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> local{{0, 0}};
  for (Cell& c : out.cells) {
    std::uint16_t id = c.style;
    auto it = std::find_if(local.begin(), local.end(), [&](const auto& p) { return p.first == id; });
    if (it == local.end()) {
      local.emplace_back(id, static_cast<std::uint16_t>(out.styles.size()));
      out.styles.push_back(table.get(id));
      c.style = local.back().second;
    } else {
      c.style = it->second;
    }
  }
  const RowMeta& m = grid.meta(y);
  out.wrapped = m.wrapped;
  out.prompt = m.prompt;
  for (const Tail& t : m.tails) out.tails.emplace_back(t.x, t.view());
}

void Scrollback::set_limit(std::optional<std::size_t> limit) {
  limit_ = limit;
  trim();
}

const char* Scrollback::record(std::size_t i) const {
  const Ref& r = index_[i];
  return blocks_[r.block - first_block_].data.get() + r.offset;
}

char* Scrollback::reserve(std::size_t bound) {
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bound) {
    Block b;
    std::size_t capacity = std::max(block_size, bound);
    if (spare_.capacity >= capacity) {
      b = std::move(spare_);
      spare_ = Block{};
    } else {
      b.data = std::make_unique_for_overwrite<char[]>(capacity);
      b.capacity = capacity;
    }
    b.used = 0;
    b.lines = 0;
    blocks_.push_back(std::move(b));
  }
  Block& b = blocks_.back();
  return b.data.get() + b.used;
}

bool Scrollback::commit(std::size_t size) {
  Block& b = blocks_.back();
  index_.push_back(Ref{first_block_ + static_cast<std::uint32_t>(blocks_.size() - 1),
                       static_cast<std::uint32_t>(b.used)});
  b.used += size;
  ++b.lines;
  if (!limit_ || index_.size() <= *limit_) return true;
  drop_oldest();
  return false;
}

void Scrollback::drop_oldest() {
  Ref r = index_.front();
  index_.pop_front();
  --blocks_[r.block - first_block_].lines;
  while (!blocks_.empty() && blocks_.front().lines == 0) {
    if (blocks_.size() == 1) {
      blocks_.front().used = 0;
      break;
    }
    if (blocks_.front().capacity == block_size) spare_ = std::move(blocks_.front());
    blocks_.pop_front();
    ++first_block_;
  }
}

void Scrollback::trim() {
  if (!limit_) return;
  while (index_.size() > *limit_) drop_oldest();
}

void Scrollback::clear() {
  index_.clear();
  blocks_.clear();
  first_block_ = 0;
}

template <class StyleOf>
char* Scrollback::plain_runs(const Cell* cells, std::size_t n, char* text, char* run,
                             StyleOf&& style_of) {
  // A row with no cells (an unwritten one, rewrapped) has no first cell to start from.
  if (n == 0) return run;
  auto upper = [](const Cell& c) { return c.style | static_cast<std::uint32_t>(c.link) << 16; };
  std::uint32_t prev = ~upper(cells[0]);
  for (std::size_t x = 0; x < n; x += 64) {
    const std::size_t step = std::min<std::size_t>(64, n - x);
    const detail::PlainRuns marks = detail::plain_runs64(cells + x, step, prev, text + x);
    if (!marks.plain) return nullptr;
    for (std::uint64_t starts = marks.starts; starts != 0; starts &= starts - 1) {
      const std::size_t at = x + static_cast<std::size_t>(__builtin_ctzll(starts));
      put<std::uint16_t>(run, static_cast<std::uint16_t>(at));
      put<std::uint16_t>(run + 2, cells[at].link);
      std::memcpy(run + 4, &style_of(cells[at]), sizeof(Style));
      run += detail::run_size;
    }
    prev = upper(cells[x + step - 1]);
  }
  return run;
}

template <class StyleOf>
bool Scrollback::encode(const Cell* cells, std::uint16_t cols, std::uint16_t bound, bool wrapped,
                        PromptMark prompt, StyleOf&& style_of) {
  // Trailing cells that are blank in the default style carry nothing.
  auto used = static_cast<std::uint16_t>(detail::used_length(cells, std::min(bound, cols)));
  // The caller left the row's tails in tail_order_; they are written in column order.
  std::size_t tail_bytes = 4;
  for (const auto& t : tail_order_) tail_bytes += 3 + 4 * t.second.size();
  std::sort(tail_order_.begin(), tail_order_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Tails, then records, then runs: the counts of neither of the last two are known before
  // the cells are walked, and all have simple bounds.
  std::size_t text_bound = static_cast<std::size_t>(used) * cell_record + 4 + tail_bytes;
  std::size_t run_bound = static_cast<std::size_t>(used) * detail::run_size;
  char* start = reserve(detail::line_header + text_bound + run_bound);
  char* p = start + detail::line_header;
  char* runs_at = start + detail::line_header + text_bound;
  char* run = runs_at;
  bool has_tails = false;
  if (!tail_order_.empty()) {
    char* section = p;
    p += 4;
    std::uint32_t last = 0xFFFFFFFF;
    for (const auto& [tx, t] : tail_order_) {
      if (tx >= used) break;
      if (tx == last) continue;  // a second tail for one cell is not kept
      last = tx;
      const Cell& c = cells[tx];
      if (!c.has(Cell::grapheme) || c.has(Cell::spacer) || t.empty()) continue;
      put<std::uint16_t>(p, tx);
      p[2] = static_cast<char>(t.size());
      p += 3;
      for (char32_t tc : t) {
        std::memcpy(p, &tc, 4);
        p += tail_cp;
      }
    }
    has_tails = p - section > 4;
    if (has_tails) {
      put<std::uint32_t>(section, static_cast<std::uint32_t>(p - section - 4));
    } else {
      p = section;
    }
  }
  // A row in one style (most text) has one run, and its cells go without a branch each: text
  // that mixes scripts would mispredict one on nearly every cell. Its plain ASCII start (all
  // of a plain row) is copied first.
  const std::size_t plain =
      used > 0 ? detail::plain_cells_to_bytes(cells, used, cells[0].style, cells[0].link, p) : 0;
  if (used > 0 && (plain == used ||
                   detail::one_style(cells + plain, used - plain, cells[0].style, cells[0].link))) {
    p = plain == used ? p + used : detail::cell_records(cells + plain, used - plain, p + plain);
    // The one run goes where the records end: nothing to move down after them.
    runs_at = p;
    run = p;
    put<std::uint16_t>(run, 0);
    put<std::uint16_t>(run + 2, cells[0].link);
    const Style& s = style_of(cells[0]);
    std::memcpy(run + 4, &s, sizeof(Style));
    run += detail::run_size;
  } else if (char* end = plain_runs(cells, used, p, run, style_of)) {
    p += used;
    run = end;
  } else {
    std::uint32_t key = 0xFFFFFFFF;  // style and link of the run being written
    std::uint16_t x = 0;
    // Plain text a step of up to eight cells while eight are there to read: a step writes a
    // run record whether or not the run is new and keeps it only if it is, and a long run
    // goes on with the vector loop. Text stays within its bound, which leaves three bytes a
    // cell.
    while (x < used && x + 8u <= cols) {
      const std::size_t left = static_cast<std::size_t>(used - x);
      const Cell& c = cells[x];
      const std::uint32_t k = c.style | (static_cast<std::uint32_t>(c.link) << 16);
      std::size_t n = detail::plain_cells8(cells + x, k, p);
      if (n == 0) break;
      if (n == 8 && left > 8) {
        n += detail::plain_cells_to_bytes(cells + x + 8, left - 8, c.style, c.link, p + 8);
      }
      n = std::min(n, left);
      put<std::uint16_t>(run, x);
      put<std::uint16_t>(run + 2, c.link);
      std::memcpy(run + 4, &style_of(c), sizeof(Style));
      run += k != key ? detail::run_size : 0;
      key = k;
      p += n;
      x = static_cast<std::uint16_t>(x + n);
    }
    for (; x < used; ++x) {
      const Cell& c = cells[x];
      if (c.bits < 0x80 && (c.style | (static_cast<std::uint32_t>(c.link) << 16)) == key) {
        // Long plain stretches go many cells at a time; short ones (spaces between words of
        // other scripts, words between colour changes) are cheaper one by one.
        if (used - x < 16 || cells[x + 1].bits >= 0x80 || cells[x + 7].bits >= 0x80 ||
            cells[x + 7].style != c.style || cells[x + 7].link != c.link) {
          *p++ = static_cast<char>(c.bits);
          continue;
        }
        std::size_t n = detail::plain_cells_to_bytes(cells + x, used - x, c.style, c.link, p);
        p += n;
        x = static_cast<std::uint16_t>(x + n - 1);
        continue;
      }
      std::uint32_t k = c.style | (static_cast<std::uint32_t>(c.link) << 16);
      if (k != key) {
        key = k;
        put<std::uint16_t>(run, x);
        put<std::uint16_t>(run + 2, c.link);
        const Style& s = style_of(c);
        std::memcpy(run + 4, &s, sizeof(Style));
        run += detail::run_size;
      }
      // A spacer's run, if it has its own, is out too.
      p = detail::put_cell_record(c, p);
    }
  }
  auto text_len = static_cast<std::uint32_t>(p - (start + detail::line_header));
  std::size_t runs_len = static_cast<std::size_t>(run - runs_at);
  if (runs_at != p) std::memmove(p, runs_at, runs_len);
  start[0] = static_cast<char>((wrapped ? 1 : 0) | (static_cast<int>(prompt) << 1) |
                               (has_tails ? flag_tails : 0));
  put<std::uint16_t>(start + 1, cols);
  put<std::uint32_t>(start + 3, text_len);
  put<std::uint16_t>(start + 7, static_cast<std::uint16_t>(runs_len / detail::run_size));
  return commit(detail::line_header + text_len + runs_len);
}

bool Scrollback::push_row(const Grid& grid, std::uint16_t y, const StyleTable& styles) {
  if (limit_ && *limit_ == 0) return false;
  const RowMeta& m = grid.meta(y);
  tail_order_.clear();
  for (const Tail& t : m.tails) tail_order_.emplace_back(t.x, t.view());
  return encode(grid.row(y), grid.cols(), m.used_bound, m.wrapped, m.prompt,
                [&](const Cell& c) -> const Style& { return styles.get(c.style); });
}

void Scrollback::push_line(const LineCells& line) {
  if (limit_ && *limit_ == 0) return;
  tail_order_.clear();
  for (const auto& t : line.tails) tail_order_.emplace_back(t.first, t.second);
  const auto cols = static_cast<std::uint16_t>(line.cells.size());
  encode(line.cells.data(), cols, cols, line.wrapped, line.prompt, [&](const Cell& c) -> const Style& { return line.style(c); });
}

void Scrollback::read(std::size_t i, LineCells& out) const {
  out.clear();
  const char* s = record(i);
  auto flags = static_cast<std::uint8_t>(s[0]);
  out.wrapped = (flags & 1) != 0;
  out.prompt = static_cast<PromptMark>((flags >> 1) & 3);
  auto cols = get<std::uint16_t>(s + 1);
  auto text_len = get<std::uint32_t>(s + 3);
  std::size_t runs = detail::run_count(s);
  out.cells.assign(cols, Cell{});
  const char* p = s + detail::line_header;
  const char* end = p + text_len;
  const char* tails = p;
  if ((flags & flag_tails) != 0) {
    tails = p + 4;
    p = tails + get<std::uint32_t>(p);
  }
  const char* tails_end = p;
  std::size_t run = 0;
  std::uint16_t next_run = runs > 0 ? detail::run_at(s, 0).start : 0xFFFF;
  std::uint16_t style = 0;
  std::uint16_t link = 0;
  auto enter_column = [&](std::uint16_t col) {
    while (run < runs && next_run <= col) {
      detail::RunRecord r = detail::run_at(s, run);
      link = r.link;
      if (r.style == Style{}) {
        style = 0;
      } else {
        style = static_cast<std::uint16_t>(out.styles.size());
        out.styles.push_back(r.style);
      }
      ++run;
      next_run = run < runs ? detail::run_at(s, run).start : 0xFFFF;
    }
  };
  Cell* cells = out.cells.data();
  std::uint16_t x = 0;
  while (p < end && x < cols) {
    char b = *p;
    if (x >= next_run) enter_column(x);
    if (b >= 0x20) {  // plain ASCII, the common case: a tight run up to the next style run
      const std::size_t room = std::min<std::size_t>(std::min(cols, next_run) - x, static_cast<std::size_t>(end - p));
      std::size_t n = 1;
      while (n < room && p[n] >= 0x20) ++n;
      // A loop without exits, which the compiler widens.
      for (std::size_t i = 0; i < n; ++i) {
        cells[x + i] = Cell{static_cast<std::uint8_t>(p[i]), style, link};
      }
      x = static_cast<std::uint16_t>(x + n);
      p += n;
      continue;
    }
    Cell c{0, style, link};
    if ((b & ~rec_protect) == rec_cell) {
      std::uint32_t word = 0;
      std::memcpy(&word, p, 4);
      p += cell_record;
      c.bits = word >> 8 | static_cast<std::uint32_t>(b & rec_protect) << protect_shift;
      cells[x++] = c;
      if (c.has(Cell::wide) && x < cols) {
        if (x >= next_run) enter_column(x);
        cells[x] = Cell{Cell::spacer | (c.bits & Cell::protect), style, link};
        ++x;
      }
      continue;
    }
    ++p;  // rec_empty
    cells[x++] = c;
  }
  while (tails < tails_end) {
    auto owner = get<std::uint16_t>(tails);
    auto n = static_cast<std::uint8_t>(tails[2]);
    tails += 3;
    std::u32string t;
    for (std::uint8_t k = 0; k < n && tails + tail_cp <= tails_end; ++k, tails += tail_cp) {
      t.push_back(static_cast<char32_t>(static_cast<std::uint8_t>(tails[0]) |
                                        static_cast<std::uint8_t>(tails[1]) << 8 |
                                        static_cast<std::uint8_t>(tails[2]) << 16));
    }
    if (owner < cols) {
      cells[owner].bits |= Cell::grapheme;
      out.tails.emplace_back(owner, std::move(t));
    }
  }
  // Trailing blanks were dropped: they keep the default style.
}

bool Scrollback::wrapped(std::size_t i) const {
  return (static_cast<std::uint8_t>(record(i)[0]) & 1) != 0;
}

PromptMark Scrollback::prompt(std::size_t i) const {
  return static_cast<PromptMark>((static_cast<std::uint8_t>(record(i)[0]) >> 1) & 3);
}

void Scrollback::pop_newest(LineCells& out) {
  read(index_.size() - 1, out);
  Ref r = index_.back();
  index_.pop_back();
  Block& b = blocks_[r.block - first_block_];
  b.used = r.offset;
  --b.lines;
  if (b.lines == 0 && blocks_.size() > 1) blocks_.pop_back();
}

}  // namespace vexa::vt
