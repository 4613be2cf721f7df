// search: each logical line (rows joined at soft wraps) is folded to lower case with a map
// from every code point back to its cell, then scanned for the needle.
#include "vt/search.h"

#include <utf8proc.h>

#include <algorithm>
#include <functional>

#include "unicode/utf8.h"

namespace vexa::vt {

namespace {

char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

struct CellRef {
  std::uint32_t row;
  std::uint16_t first;  // the cell
  std::uint16_t last;   // its last column (a wide character covers two)
};

// One logical line being assembled: its folded text, where each row starts in it, and,
// only for rows with wide characters or clusters, where each code point came from.
struct LineText {
  std::u32string text;
  struct RowStart {
    std::uint32_t row;
    std::size_t offset;
    std::size_t refs;  // first entry in refs, or npos: one code point per cell from column 0
  };
  std::vector<RowStart> rows;
  std::vector<CellRef> refs;

  void clear() {
    text.clear();
    rows.clear();
    refs.clear();
  }

  CellRef at(std::size_t i) const {
    auto it = std::upper_bound(rows.begin(), rows.end(), i,
                               [](std::size_t v, const RowStart& r) { return v < r.offset; });
    const RowStart& r = *(it - 1);
    if (r.refs == std::string::npos) {
      auto col = static_cast<std::uint16_t>(i - r.offset);
      return {r.row, col, col};
    }
    return refs[r.refs + (i - r.offset)];
  }
};

void append_row(const LineCells& line, std::uint32_t row, std::uint16_t cols, bool wrapped,
                LineText& out) {
  std::size_t n = std::min<std::size_t>(line.cells.size(), cols);
  // Trailing blanks of the line's last row are not text.
  if (!wrapped) {
    while (n > 0 && (line.cells[n - 1].empty() || line.cells[n - 1].cp() == U' ')) --n;
  }
  constexpr std::uint32_t complex = Cell::spacer | Cell::spacer_head | Cell::wide | Cell::grapheme;
  bool simple = std::none_of(line.cells.begin(), line.cells.begin() + static_cast<std::ptrdiff_t>(n),
                             [](const Cell& c) { return (c.bits & complex) != 0; });
  out.rows.push_back({row, out.text.size(), simple ? std::string::npos : out.refs.size()});
  if (simple) {
    std::size_t base = out.text.size();
    out.text.resize(base + n);
    char32_t* d = out.text.data() + base;
    for (std::size_t x = 0; x < n; ++x) {
      char32_t cp = line.cells[x].cp();
      d[x] = cp == 0 ? U' ' : fold(cp);
    }
  }
  for (std::size_t x = 0; !simple && x < n; ++x) {
    const Cell& c = line.cells[x];
    if (c.has(Cell::spacer) || c.has(Cell::spacer_head)) continue;
    auto col = static_cast<std::uint16_t>(x);
    std::uint16_t last = col;
    if (c.has(Cell::wide) && x + 1 < line.cells.size()) last = static_cast<std::uint16_t>(x + 1);
    out.text.push_back(c.empty() ? U' ' : fold(c.cp()));
    out.refs.push_back({row, col, last});
    if (c.has(Cell::grapheme)) {
      if (const std::u32string* t = line.tail(col)) {
        for (char32_t cp : *t) {
          out.text.push_back(fold(cp));
          out.refs.push_back({row, col, last});
        }
      }
    }
  }
  // A wrapped row shorter than the screen (the scrollback drops trailing blanks) still
  // stands for blanks up to its end.
  if (wrapped) {
    for (std::size_t x = n; x < cols; ++x) {
      out.text.push_back(U' ');
      if (!simple) {
        out.refs.push_back({row, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(x)});
      }
    }
  }
}

}  // namespace

void Search::clear() {
  needle_.clear();
  matches_.clear();
  selected_.reset();
}

void Search::set_needle(const Terminal& terminal, std::string_view needle) {
  clear();
  for (char32_t c : unicode::to_code_points(needle)) needle_.push_back(fold(c));
  if (needle_.empty()) return;
  std::boyer_moore_horspool_searcher searcher(needle_.begin(), needle_.end());
  const std::uint32_t total = terminal.total_rows().value;
  const std::uint16_t cols = terminal.cols().value;
  LineCells line;
  LineText text;
  auto scan = [&] {
    auto it = text.text.cbegin();
    for (;;) {
      auto [from, to] = searcher(it, text.text.cend());
      if (from == text.text.cend()) break;
      CellRef a = text.at(static_cast<std::size_t>(from - text.text.cbegin()));
      CellRef b = text.at(static_cast<std::size_t>(to - text.text.cbegin()) - 1);
      matches_.push_back(
          {matches_.size(), {Row(a.row), Col(a.first)}, {Row(b.row), Col(b.last)}});
      it = to;
    }
    text.clear();
  };
  for (std::uint32_t row = 0; row < total; ++row) {
    terminal.read_row(Row(row), line);
    append_row(line, row, cols, line.wrapped && row + 1 < total, text);
    if (!line.wrapped || row + 1 == total) scan();
  }
}

std::vector<SearchMatch> Search::matches_in(Row top, RowCount rows) const {
  std::vector<SearchMatch> out;
  const std::uint64_t bottom = std::uint64_t{top.value} + rows.value;
  // Matches are in reading order: the first that ends at or after top, then on while they
  // start above the bottom.
  auto it = std::lower_bound(matches_.begin(), matches_.end(), top,
                             [](const SearchMatch& m, Row t) { return m.end.row < t; });
  for (; it != matches_.end() && it->start.row.value < bottom; ++it) {
    if (it->end.row >= top) out.push_back(*it);
  }
  return out;
}

const SearchMatch* Search::selected_match() const {
  return selected_ ? &matches_[*selected_] : nullptr;
}

void Search::select_next() {
  if (matches_.empty()) return;
  selected_ = selected_ ? (*selected_ + 1) % matches_.size() : 0;
}

void Search::select_previous() {
  if (matches_.empty()) return;
  std::uint64_t n = matches_.size();
  selected_ = selected_ ? (*selected_ + n - 1) % n : n - 1;
}

void Search::select_index(std::uint64_t index) {
  // Single steps either way round end on the same match as going straight there.
  if (index < matches_.size()) selected_ = index;
}

void Search::history_dropped(RowCount lines) {
  if (matches_.empty() || lines.value == 0) return;
  auto gone = std::find_if(matches_.begin(), matches_.end(),
                           [&](const SearchMatch& m) { return m.start.row >= lines; });
  auto removed = static_cast<std::uint64_t>(gone - matches_.begin());
  matches_.erase(matches_.begin(), gone);
  for (SearchMatch& m : matches_) {
    m.index -= removed;
    m.start.row = m.start.row - lines;
    m.end.row = m.end.row - lines;
  }
  if (selected_) {
    if (*selected_ < removed) {
      selected_.reset();
    } else {
      *selected_ -= removed;
    }
  }
}

void Search::reflowed(const ReflowMap& map) {
  std::optional<std::uint64_t> selected;
  std::vector<SearchMatch> kept;
  kept.reserve(matches_.size());
  for (const SearchMatch& m : matches_) {
    const std::optional<TextPoint> start = map.find(m.start);
    const std::optional<TextPoint> end = map.find(m.end);
    if (!start || !end) continue;
    if (selected_ && *selected_ == m.index) selected = kept.size();
    kept.push_back({kept.size(), *start, *end});
  }
  matches_ = std::move(kept);
  selected_ = selected;
}

}  // namespace vexa::vt
