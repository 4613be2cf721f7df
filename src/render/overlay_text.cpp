/*
 * Turns strings into rows of cells and cuts, wraps and places those rows. shape_cells makes the
 * cells, and the other functions work on cells alone, measuring by their widths. Splitting and
 * wrapping leave the column of a cell as it was, so a row built from pieces has to go through
 * place_cells before it is drawn; fit_cells and flow_text do that themselves. flow_text is the
 * whole path: marks are read off, clusters shaped in their colour, words wrapped, and each line
 * placed from column 0.
 */
#include "render/overlay_text.h"

#include <algorithm>
#include <string>

#include "unicode/graphemes.h"
#include "unicode/utf8.h"
#include "unicode/white_space.h"
#include "unicode/width.h"

namespace vexa::render {
namespace {

// A cell stores its column in 16 bits. Columns are counted in 32 bits and held to this value
// before they are narrowed, so an overlong row piles up at the last column instead of starting
// again at 0.
constexpr std::uint32_t kMaxWidth = 65'535;

bool is_blank(const OverlayCell& cell) { return unicode::trim_white_space(cell.text).empty(); }

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A cluster without a width of its own still takes one column, so no two cells of a row share a
// column and wrapping always moves on.
std::uint16_t cell_width(std::string_view cluster) {
  return static_cast<std::uint16_t>(std::max(unicode::cluster_width(cluster), 1));
}

// The cleaned text of a paragraph and, per byte, whether it is emphasised.
struct MarkedText {
  std::string text;
  // Has one entry per byte of text, so a cluster's byte offset indexes it directly.
  std::vector<bool> emphasis;
};

// Reads the marks: U+E000 and U+E004 open an emphasis, U+E002 with a style selector opens a
// span, U+E001, U+E003 and U+E005 close; U+E002 takes the next code point only when it is a
// selector. Other mark characters are removed; everything else stays.
MarkedText read_marks(std::string_view text, bool& emphasised) {
  MarkedText out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    const std::size_t next = pos + d.length;
    const char32_t c = d.cp;
    if (c >= 0xE000 && c <= 0xE005) {
      // Emphasis is one flag and not a depth: a single closing mark ends it however many were
      // opened.
      emphasised = c == 0xE000 || c == 0xE004;
      if (c == 0xE002 && next < text.size()) {
        const unicode::Decoded selector = unicode::decode_utf8(text, next);
        if (selector.cp >= 0xE010 && selector.cp <= 0xE013) {
          emphasised = true;
          pos = next + selector.length;
          continue;
        }
      }
      pos = next;
      continue;
    }
    out.text.append(text.substr(pos, d.length));
    // Fills in only the bytes just appended; earlier bytes keep the flag they were given.
    out.emphasis.resize(out.text.size(), emphasised);
    pos = next;
  }
  return out;
}

}  // namespace

CellRow shape_cells(std::string_view text, std::uint32_t color, std::uint8_t style) {
  CellRow out;
  std::uint32_t column = 0;
  for (const unicode::Grapheme g : unicode::Graphemes(text)) {
    const unicode::Decoded first = unicode::decode_utf8(g.text, 0);
    // Only the first code point is tested, so a carriage return and line feed, which form one
    // cluster, become a single space.
    std::string cluster = is_control(first.cp) ? std::string(" ") : std::string(g.text);
    const std::uint16_t width = cell_width(cluster);
    out.push_back({std::move(cluster), color, static_cast<std::uint16_t>(std::min(column, kMaxWidth)),
                   width, style});
    column += width;
  }
  return out;
}

std::uint32_t cells_width(const CellRow& cells) {
  std::uint32_t w = 0;
  for (const OverlayCell& c : cells) w = std::min(kMaxWidth, w + c.width);
  return w;
}

std::uint32_t right_edge(const CellRow& row) {
  return row.empty() ? 0 : std::uint32_t{row.back().column} + row.back().width;
}

std::uint32_t place_cells(CellRow& row, CellRow cells, std::uint32_t column) {
  for (OverlayCell& cell : cells) {
    cell.column = static_cast<std::uint16_t>(std::min(column, kMaxWidth));
    column += cell.width;
    row.push_back(std::move(cell));
  }
  return column;
}

// The dots count towards the width. For "abcdefgh" in 6 columns, 3 go to the dots and 3 cells
// stay: "abc...". In 2 columns the dots shrink to 2 and no text is left. A two-column cell that
// does not fit is left out whole, so the result can be narrower than asked.
CellRow fit_cells(CellRow cells, std::uint32_t width, bool keep_end) {
  if (cells_width(cells) <= width) return cells;
  const std::uint32_t dots = std::min<std::uint32_t>(3, width);
  const std::uint32_t color = cells.empty() ? 0 : cells.front().color;
  const std::uint8_t style = cells.empty() ? kCellRegular : cells.front().style;
  CellRow kept;
  std::uint32_t used = 0;
  if (keep_end) {
    std::size_t first = cells.size();
    // Walks back from the end, so that the cells kept are the last ones and stay in order.
    while (first > 0 && used + cells[first - 1].width + dots <= width) {
      used += cells[--first].width;
    }
    kept.assign(cells.begin() + static_cast<std::ptrdiff_t>(first), cells.end());
  } else {
    for (const OverlayCell& cell : cells) {
      if (used + cell.width + dots > width) break;
      used += cell.width;
      kept.push_back(cell);
    }
  }
  CellRow out;
  const CellRow dot_cells = shape_cells(std::string(dots, '.'), color, style);
  if (keep_end) {
    place_cells(out, dot_cells, 0);
    place_cells(out, std::move(kept), dots);
  } else {
    place_cells(out, std::move(kept), 0);
    place_cells(out, dot_cells, used);
  }
  return out;
}

std::vector<CellRow> split_words(const CellRow& cells) {
  std::vector<CellRow> words;
  CellRow word;
  for (const OverlayCell& cell : cells) {
    if (is_blank(cell)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(cell);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<CellRow> wrap_hard(const CellRow& cells, std::uint32_t width) {
  std::vector<CellRow> lines;
  CellRow line;
  std::uint32_t used = 0;
  for (const OverlayCell& cell : cells) {
    // An empty line takes its cell even when that is wider than the line; otherwise a width of 0
    // or 1 could never get past a wide cell.
    if (!line.empty() && used + cell.width > width) {
      lines.push_back(std::move(line));
      line.clear();
      used = 0;
    }
    line.push_back(cell);
    used += cell.width;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void wrap_paragraph(const CellRow& paragraph, std::uint32_t width, std::vector<CellRow>& lines) {
  CellRow line;
  std::uint32_t used = 0;
  for (CellRow& word : split_words(paragraph)) {
    const std::uint32_t w = cells_width(word);
    if (w > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      used = 0;
      // Each piece becomes a line of its own, so the word after a broken one starts a new line
      // even if the last piece has room.
      for (CellRow& piece : wrap_hard(word, width)) lines.push_back(std::move(piece));
      continue;
    }
    // The 1 is the space that would join the word on: "hello world" in 8 columns needs 5 + 1 + 5 =
    // 11 and breaks. Runs of blanks in the paragraph shrink to this one space.
    if (!line.empty() && used + 1 + w > width) {
      lines.push_back(std::move(line));
      line.clear();
      used = 0;
    } else if (!line.empty()) {
      line.push_back({" ", word.front().color, 0, 1, word.front().style});
      used += 1;
    }
    used += w;
    line.insert(line.end(), word.begin(), word.end());
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

std::vector<CellRow> flow_text(std::string_view text, std::uint32_t width, std::uint32_t color,
                               std::uint32_t emphasis) {
  const std::uint32_t w = std::max<std::uint32_t>(width, 1);
  std::vector<CellRow> lines;
  // Lives outside the loop, so an emphasis opened on one line goes on into the next until a mark
  // closes it.
  bool emphasised = false;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const MarkedText marked = read_marks(line, emphasised);
    CellRow cells;
    // Clusters are found after the marks are gone, so a mark cannot split one; a cluster takes the
    // colour of its first byte.
    for (const unicode::Grapheme g : unicode::Graphemes(marked.text)) {
      const bool marked_here = marked.emphasis[g.offset];
      place_cells(cells, shape_cells(g.text, marked_here ? emphasis : color), right_edge(cells));
    }
    const std::size_t before = lines.size();
    wrap_paragraph(cells, w, lines);
    // A paragraph that is empty or all blanks wraps to nothing, and this row keeps its place. An
    // empty text therefore gives one row, and "one\n" gives two.
    if (lines.size() == before) lines.emplace_back();
    // Placed from column 0, each line on its own.
    for (std::size_t i = before; i < lines.size(); ++i) {
      CellRow placed;
      place_cells(placed, std::move(lines[i]), 0);
      lines[i] = std::move(placed);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace vexa::render
