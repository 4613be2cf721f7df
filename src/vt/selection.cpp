// selection: selected text, word and line selection, row spans, and selections following
// their text.
#include "vt/selection.h"

#include <algorithm>
#include <map>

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

std::optional<SelectionRange> word_at(const Terminal& terminal, TextPoint p) {
  Rows rows(terminal);
  if (p.row >= rows.count() || p.col >= rows.cols()) return std::nullopt;
  const Col last_col(static_cast<std::uint16_t>(rows.cols().value - 1));
  TextPoint at = p;
  if (at.col.value > 0 && rows.cell(at).has(Cell::spacer)) --at.col;
  Kind kind = kind_of(rows.cell(at));
  auto right_of_wide = [&](TextPoint q) {
    if (q.col < last_col && rows.cell(q).has(Cell::wide)) ++q.col;
    return q;
  };
  if (kind == Kind::boundary) return SelectionRange{at, right_of_wide(at)};

  // Cells of the same kind on either side, across soft wraps; spacers go with their char.
  auto same = [&](TextPoint q) {
    Cell c = rows.cell(q);
    if (c.has(Cell::spacer)) return true;
    if (c.has(Cell::spacer_head)) return kind == Kind::blank;
    return kind_of(c) == kind;
  };
  const RowCount one(1);
  TextPoint start = at;
  for (;;) {
    TextPoint prev = start;
    if (prev.col.value > 0) {
      --prev.col;
    } else if (prev.row.value > 0 && rows.wrapped(prev.row - one)) {
      --prev.row;
      prev.col = last_col;
    } else {
      break;
    }
    if (!same(prev)) break;
    start = prev;
  }
  TextPoint end = at;
  for (;;) {
    TextPoint next = end;
    if (next.col < last_col) {
      ++next.col;
    } else if (rows.wrapped(next.row) && next.row + one < rows.count()) {
      ++next.row;
      next.col = Col(0);
    } else {
      break;
    }
    if (!same(next)) break;
    end = next;
  }
  return SelectionRange{start, end};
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
