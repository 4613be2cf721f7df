// selection: selected text, word and line selection, row spans, and selections following
// their text.
#include "vt/selection.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "unicode/utf8.h"

namespace vexa::vt {

SelectionRange ordered(TextPoint a, TextPoint b) { return a <= b ? SelectionRange{a, b} : SelectionRange{b, a}; }

namespace {

// Rows read once per call: word and line selection look at neighbours repeatedly.
class Rows {
 public:
  explicit Rows(const Terminal& t) : terminal_(t) {}
  RowCount count() const { return terminal_.total_rows(); }
  ColCount cols() const { return terminal_.cols(); }
  const LineCells& at(Row row) {
    auto it = cache_.find(row);
    if (it == cache_.end()) {
      it = cache_.emplace(row, LineCells{}).first;
      terminal_.read_row(row, it->second);
    }
    return it->second;
  }
  // The cell at a point; a blank one past what the row stores.
  Cell cell(TextPoint p) {
    const LineCells& l = at(p.row);
    return p.col.value < l.cells.size() ? l.cells[p.col.value] : Cell{};
  }
  bool wrapped(Row row) { return row < count() && at(row).wrapped; }

 private:
  const Terminal& terminal_;
  std::map<Row, LineCells> cache_;
};

bool is_blank(char32_t cp) { return cp == 0 || cp == U' ' || cp == U'\t'; }

enum class Kind { blank, boundary, word };

Kind kind_of(const Cell& c) {
  char32_t cp = c.cp();
  if (is_blank(cp)) return Kind::blank;
  return is_word_boundary(cp) ? Kind::boundary : Kind::word;
}

}  // namespace

bool is_word_boundary(char32_t cp) {
  switch (cp) {
    case 0: case U' ': case U'\t': case U'\'': case U'"': case 0x2502: case U'`':
    case U'|': case U':': case U';': case U',': case U'(': case U')': case U'[':
    case U']': case U'{': case U'}': case U'<': case U'>': case U'$': case U'.':
      return true;
    default:
      return false;
  }
}

std::string selection_text(const Terminal& terminal, const SelectionRange& range) {
  std::string out;
  const RowCount total = terminal.total_rows();
  if (total.value == 0 || range.start.row >= total) return out;
  const std::uint16_t cols = terminal.cols().value;
  const Row last_row = std::min(range.end.row, Row(total.value - 1));
  LineCells line;
  for (Row row = range.start.row; row <= last_row; ++row) {
    terminal.read_row(row, line);
    bool first = row == range.start.row;
    bool last = row == range.end.row;
    std::size_t c0 = first ? range.start.col.value : 0;
    std::size_t c1 = last ? std::size_t{range.end.col.value} + 1 : cols;
    c1 = std::min<std::size_t>(c1, cols);
    // Starting on the right half of a wide character takes all of it.
    if (c0 > 0 && c0 < line.cells.size() && line.cells[c0].has(Cell::spacer)) --c0;
    bool joined = !last && line.wrapped;
    std::size_t line_start = out.size();
    std::size_t keep = out.size();
    for (std::size_t x = c0; x < c1; ++x) {
      Cell c = x < line.cells.size() ? line.cells[x] : Cell{};
      if (c.has(Cell::spacer) || c.has(Cell::spacer_head)) continue;
      if (c.empty()) {
        out.push_back(' ');
        continue;
      }
      unicode::append_utf8(out, c.cp());
      if (c.has(Cell::grapheme)) {
        if (const std::u32string* t = line.tail(static_cast<std::uint16_t>(x))) {
          for (char32_t cp : *t) unicode::append_utf8(out, cp);
        }
      }
      if (c.cp() != U' ') keep = out.size();
    }
    // A wrapped row goes on in the next one: its blanks are text between words.
    if (!joined) {
      out.resize(std::max(keep, line_start));
      if (!last) out.push_back('\n');
    }
  }
  return out;
}

namespace {

// The neighbouring cells, across soft wraps; none at the text's edge.
std::optional<TextPoint> before(Rows& rows, TextPoint q) {
  if (q.col.value > 0) {
    --q.col;
  } else if (q.row.value > 0 && rows.wrapped(q.row - RowCount(1))) {
    --q.row;
    q.col = Col(static_cast<std::uint16_t>(rows.cols().value - 1));
  } else {
    return std::nullopt;
  }
  return q;
}

std::optional<TextPoint> after(Rows& rows, TextPoint q) {
  if (q.col.value + 1u < rows.cols().value) {
    ++q.col;
  } else if (rows.wrapped(q.row) && q.row + RowCount(1) < rows.count()) {
    ++q.row;
    q.col = Col(0);
  } else {
    return std::nullopt;
  }
  return q;
}

// The run of cells around `at` that `same` takes.
template <typename Same>
SelectionRange run_around(Rows& rows, TextPoint at, Same same) {
  SelectionRange run{at, at};
  while (const std::optional<TextPoint> prev = before(rows, run.start)) {
    if (!same(*prev)) break;
    run.start = *prev;
  }
  while (const std::optional<TextPoint> next = after(rows, run.end)) {
    if (!same(*next)) break;
    run.end = *next;
  }
  return run;
}

bool in_url(char32_t cp) {
  if (cp <= U' ' || cp >= 0x7F) return false;
  return std::u32string_view(U"<>\"`{}|\\^").find(cp) == std::u32string_view::npos;
}

bool is_letter(char32_t cp) { return (cp | 0x20) >= U'a' && (cp | 0x20) <= U'z'; }

bool in_scheme(char32_t cp) {
  return is_letter(cp) || (cp >= U'0' && cp <= U'9') || cp == U'+' || cp == U'-' || cp == U'.';
}

// The URL whose cells hold `at`: a scheme, "://", and the characters URLs hold after it, less
// the punctuation that ends a sentence or closes a bracket the URL did not open.
std::optional<SelectionRange> url_at(Rows& rows, TextPoint at) {
  // A bound on the cells read, so that a click in a long unbroken run (a base64 dump) costs
  // little.
  std::size_t budget = 8192;
  const SelectionRange run =
      run_around(rows, at, [&](TextPoint q) { return budget-- > 0 && in_url(rows.cell(q).cp()); });
  std::vector<TextPoint> points;
  std::u32string text;
  for (std::optional<TextPoint> q = run.start; q && *q <= run.end; q = after(rows, *q)) {
    points.push_back(*q);
    text.push_back(rows.cell(*q).cp());
  }
  for (std::size_t mark = text.find(U"://"); mark != std::u32string::npos;
       mark = text.find(U"://", mark + 1)) {
    std::size_t first = mark;
    while (first > 0 && in_scheme(text[first - 1])) --first;
    while (first < mark && !is_letter(text[first])) ++first;
    if (first == mark) continue;
    std::size_t last = text.size() - 1;
    const auto opened = [&](char32_t open, char32_t close) {
      const auto from = text.begin() + static_cast<std::ptrdiff_t>(first);
      const auto to = text.begin() + static_cast<std::ptrdiff_t>(last);
      return std::count(from, to, open) > std::count(from, to, close);
    };
    for (; last >= mark + 3; --last) {
      const char32_t c = text[last];
      if (std::u32string_view(U".,:;!?'").find(c) != std::u32string_view::npos) continue;
      if ((c == U')' && !opened(U'(', U')')) || (c == U']' && !opened(U'[', U']'))) continue;
      break;
    }
    if (last < mark + 3 || at < points[first] || points[last] < at) return std::nullopt;
    return SelectionRange{points[first], points[last]};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SelectionRange> word_at(const Terminal& terminal, TextPoint p) {
  Rows rows(terminal);
  if (p.row >= rows.count() || p.col >= rows.cols()) return std::nullopt;
  const Col last_col(static_cast<std::uint16_t>(rows.cols().value - 1));
  TextPoint at = p;
  if (at.col.value > 0 && rows.cell(at).has(Cell::spacer)) --at.col;
  Kind kind = kind_of(rows.cell(at));
  if (kind != Kind::blank) {
    if (std::optional<SelectionRange> url = url_at(rows, at)) return url;
  }
  auto right_of_wide = [&](TextPoint q) {
    if (q.col < last_col && rows.cell(q).has(Cell::wide)) ++q.col;
    return q;
  };
  if (kind == Kind::boundary) return SelectionRange{at, right_of_wide(at)};

  // Cells of the same kind on either side, across soft wraps; spacers go with their char.
  return run_around(rows, at, [&](TextPoint q) {
    Cell c = rows.cell(q);
    if (c.has(Cell::spacer)) return true;
    if (c.has(Cell::spacer_head)) return kind == Kind::blank;
    return kind_of(c) == kind;
  });
}

std::optional<SelectionRange> line_at(const Terminal& terminal, TextPoint p) {
  Rows rows(terminal);
  if (p.row >= rows.count() || rows.cols().value == 0) return std::nullopt;
  const RowCount one(1);
  Row first = p.row;
  while (first.value > 0 && rows.wrapped(first - one)) --first;
  Row last = p.row;
  while (rows.wrapped(last) && last + one < rows.count()) ++last;
  const Col last_col(static_cast<std::uint16_t>(rows.cols().value - 1));
  return SelectionRange{{first, Col(0)}, {last, last_col}};
}

std::vector<RowSpan> selection_row_spans(const SelectionRange& range, ColCount cols) {
  std::vector<RowSpan> out;
  const Col right(cols.value);  // one past the last column
  for (Row row = range.start.row; row <= range.end.row; ++row) {
    const Col first = row == range.start.row ? std::min(range.start.col, right) : Col(0);
    // One past the end column, computed wide: the end may be the last column a Col holds.
    const auto past_end = std::min<std::uint32_t>(range.end.col.value + 1u, cols.value);
    const Col end = row == range.end.row ? Col(static_cast<std::uint16_t>(past_end)) : right;
    if (first < end) out.push_back({row, first, end});
    if (row.value == UINT32_MAX) break;
  }
  return out;
}

std::optional<SelectionRange> after_history_dropped(const SelectionRange& range,
                                                    RowCount lines) {
  if (range.end.row < lines) return std::nullopt;
  SelectionRange out = range;
  out.end.row = range.end.row - lines;
  out.start = range.start.row < lines ? TextPoint{}
                                      : TextPoint{range.start.row - lines, range.start.col};
  return out;
}

std::optional<SelectionRange> after_reflow(const SelectionRange& range, const ReflowMap& map) {
  const std::optional<TextPoint> end = map.find(range.end);
  if (!end) return std::nullopt;
  // A start that left the history leaves the selection from the top, as dropped lines do.
  return SelectionRange{map.find(range.start).value_or(TextPoint{}), *end};
}

}  // namespace vexa::vt
