/*
 * Breaks text into lines of a given column width and can later rebuild the text under a selection.
 * flow_layout splits at line feeds, and each paragraph is stripped of its marks, cut into grapheme
 * clusters and filled line by line. The style in force is handed from one paragraph to the next.
 * shape_flow_lines first normalises blanks, then flows the text and turns the style runs into cell
 * styles. Each line's start kind records what the break removed, and flow_text_with_selection
 * relies on it to put that back.
 */
#include "render/flow_layout.h"

#include <algorithm>
#include <optional>

#include "unicode/graphemes.h"
#include "unicode/utf8.h"
#include "unicode/white_space.h"
#include "unicode/width.h"

namespace vexa::render {
namespace {

constexpr char32_t kSelectorBase = 0xE010;

// Line feed and tab count as controls here. flow_layout splits at line feeds before this is asked,
// and shape_flow_lines turns tabs into blanks beforehand; a tab given straight to flow_layout
// becomes U+FFFD.
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

struct Mark {
  std::size_t position = 0;
  std::uint8_t style = kRunNone;
};

// `start` and `end` are byte offsets into the cleaned paragraph, `end` exclusive; `width` is in
// columns.
struct Cluster {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint16_t width = 0;
  std::uint8_t style = kRunNone;
  bool space = false;
};

// The paragraph without its marks, and where each style begins.
std::string clean_paragraph(std::string_view text, bool marks, std::uint8_t& style,
                            std::vector<Mark>& out) {
  std::string clean;
  // The first entry carries in the style left open by the previous paragraph. It also guarantees
  // that the list is not empty, which clusters_of needs when it reads its first mark.
  out.push_back({0, marks ? style : kRunNone});
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    // At least one byte is consumed each time, so the loop advances even on a decoded length of 0.
    const std::size_t len = std::max<std::size_t>(d.length, 1);
    // Malformed bytes count neither as marks nor as controls and are copied through unchanged.
    const bool real = unicode::is_well_formed(text, pos, d);
    if (marks && real && d.cp >= 0xE000 && d.cp <= 0xE005) {
      pos += len;
      switch (d.cp) {
        case 0xE000: style = kRunEmphasis; break;
        case 0xE004: style = kRunStrong; break;
        case 0xE002: {
          style = kRunNone;
          // Only a selector is taken with the span mark: any other character stays text.
          if (pos < text.size()) {
            const unicode::Decoded next = unicode::decode_utf8(text, pos);
            if (next.cp >= kSelectorBase && next.cp <= kSelectorBase + 3) {
              // U+E002 followed by U+E011 gives style 1.
              style = static_cast<std::uint8_t>(next.cp - kSelectorBase);
              pos += std::max<std::size_t>(next.length, 1);
            }
          }
          break;
        }
        // The closing marks go back to no style, not to the one before, so styles do not nest.
        default: style = kRunNone; break;
      }
      // The position is counted in the cleaned text, where the mark itself takes no bytes.
      out.push_back({clean.size(), style});
      continue;
    }
    if (real && is_control(d.cp)) {
      clean += "\uFFFD";
    } else {
      clean.append(text.substr(pos, len));
    }
    pos += len;
  }
  return clean;
}

std::vector<Cluster> clusters_of(std::string_view clean, const std::vector<Mark>& marks) {
  std::vector<Cluster> out;
  // Clusters and marks both come in ascending order, so one forward pass matches them. Of several
  // marks at one position the last wins, and a mark that fell inside a cluster takes effect from
  // the next cluster.
  std::size_t m = 0;
  for (const unicode::Grapheme g : unicode::Graphemes(clean)) {
    while (m + 1 < marks.size() && marks[m + 1].position <= g.offset) ++m;
    // The width is held at 0 or above before the cast, since a negative value would wrap to a huge
    // unsigned one.
    out.push_back({g.offset, g.offset + g.text.size(),
                   static_cast<std::uint16_t>(std::max(unicode::cluster_width(g.text), 0)),
                   marks[m].style, g.text == " "});
  }
  return out;
}

FlowLine make_line(std::string_view clean, const std::vector<Cluster>& cs, std::size_t a,
                   std::size_t b, std::uint8_t kind) {
  FlowLine line;
  line.start_kind = kind;
  if (a >= b) return line;
  line.text = std::string(clean.substr(cs[a].start, cs[b - 1].end - cs[a].start));
  std::uint16_t column = 0;
  for (std::size_t i = a; i < b; ++i) {
    const std::uint16_t next = add_columns(column, cs[i].width);
    if (cs[i].style != kRunNone) {
      // Neighbouring clusters of one style share a run; an unstyled gap between them starts a new
      // one.
      if (!line.runs.empty() && line.runs.back().style == cs[i].style &&
          line.runs.back().end == column) {
        line.runs.back().end = next;
      } else {
        line.runs.push_back({column, next, cs[i].style});
      }
    }
    column = next;
  }
  return line;
}

void flow_paragraph(std::string_view clean, const std::vector<Cluster>& cs, std::uint16_t width,
                    bool break_anywhere, std::vector<FlowLine>& out) {
  // An empty paragraph still makes a line, so "a\n" gives "a" and "".
  if (cs.empty()) {
    out.push_back({});
    return;
  }
  std::uint8_t kind = kLineParagraph;
  for (std::size_t off = 0; off < cs.size();) {
    // The first cluster is taken without a width check. That gives an over-wide cluster its own
    // line and moves every line forward by at least one cluster.
    std::uint32_t sum = cs[off].width;
    std::size_t j = off + 1;
    // The search starts after the line's first cluster, so a leading space is never the break
    // point and cannot produce an empty line.
    std::optional<std::size_t> last_space;
    for (; j < cs.size(); ++j) {
      if (sum + cs[j].width > width) break;
      sum += cs[j].width;
      if (cs[j].space) last_space = j;
    }
    if (j == cs.size()) {
      out.push_back(make_line(clean, cs, off, j, kind));
      return;
    }
    std::size_t end = j;
    std::size_t next = j;
    std::uint8_t next_kind = kLineInWord;
    if (!break_anywhere) {
      // The cluster that did not fit is itself a space: "hello world" at width 5 stops at cluster
      // 5 and goes on at 6. If that space ends the paragraph, the loop finishes without adding an
      // empty line.
      if (cs[j].space) {
        next = j + 1;
        next_kind = kLineAfterSpace;
      } else if (last_space) {
        // At width 8 "hello wo" fits, so the line goes back to the space at cluster 5 and the next
        // one starts with "world".
        end = *last_space;
        next = *last_space + 1;
        next_kind = kLineAfterSpace;
      }
    }
    out.push_back(make_line(clean, cs, off, end, kind));
    // The reason for this break belongs to the following line, so it is stored after the current
    // line is made.
    kind = next_kind;
    off = next;
  }
}

}  // namespace

std::vector<FlowLine> flow_layout(std::string_view text, std::uint16_t width, bool break_anywhere,
                                  bool marks) {
  const std::uint16_t w = std::max<std::uint16_t>(width, 1);
  std::vector<FlowLine> out;
  std::uint8_t style = kRunNone;
  while (true) {
    // Without a line feed the rest of the text is the last paragraph. After a trailing line feed
    // an empty rest goes round once more and gives the final empty line.
    const std::size_t end = text.find('\n');
    std::vector<Mark> found;
    const std::string clean = clean_paragraph(text.substr(0, end), marks, style, found);
    flow_paragraph(clean, clusters_of(clean, found), w, break_anywhere, out);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

FlowShaped shape_flow_lines(ChromeTextShaper& shaper, std::string_view text, std::uint16_t width) {
  std::string normal;
  std::string word;
  bool first_in_line = true;
  auto end_word = [&] {
    if (word.empty()) return;
    // The space goes in front of a word, not behind it, so a line gets no blank at either end: "
    // a \t b " becomes "a b".
    if (!first_in_line) normal += ' ';
    normal += word;
    word.clear();
    first_in_line = false;
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    const std::size_t len = std::max<std::size_t>(d.length, 1);
    const bool real = unicode::is_well_formed(text, pos, d);
    // The line feed has to be tested first, because it is also a control and would otherwise
    // collapse into a space.
    if (real && d.cp == '\n') {
      end_word();
      normal += '\n';
      first_in_line = true;
    } else if (real && (unicode::is_white_space(d.cp) || is_control(d.cp))) {
      end_word();
    } else {
      word.append(text.substr(pos, len));
    }
    pos += len;
  }
  end_word();

  FlowShaped out;
  for (FlowLine& line : flow_layout(normal, width, false, true)) {
    ChromeText cells = shape_chrome_str(shaper, line.text);
    if (!line.runs.empty()) {
      std::uint32_t column = 0;
      for (ChromeCell& cell : cells) {
        // Runs of a line do not overlap, so the first one holding the column decides. Span styles
        // 0 to 3 share the accent style.
        for (const FlowRun& run : line.runs) {
          if (run.start <= column && column < run.end) {
            cell.style = run.style == kRunEmphasis ? kCellEmphasis
                         : run.style == kRunStrong ? kCellStrong
                                                   : kCellAccent;
            break;
          }
        }
        column += std::max<std::uint16_t>(cell.width, 1);
      }
    }
    out.lines.push_back(std::move(cells));
    out.start_kinds.push_back(line.start_kind);
    out.runs.push_back(std::move(line.runs));
  }
  return out;
}

std::vector<ChromeText> shape_flow_text(ChromeTextShaper& shaper, std::string_view text,
                                        std::uint16_t width) {
  return shape_flow_lines(shaper, text, width).lines;
}

std::string flow_text_with_selection(FlowPosition a, FlowPosition b,
                                     const std::vector<std::string>& lines,
                                     const std::vector<std::uint8_t>& kinds) {
  if (b < a) std::swap(a, b);
  std::string out;
  // Rows past the last line end the loop, so a selection wholly beyond the text gives an empty
  // string.
  for (std::uint64_t r = a.row; r <= b.row && r < lines.size(); ++r) {
    if (r > a.row) {
      // A row without a recorded kind counts as a new paragraph. A break inside a word adds
      // nothing, which joins the two halves again.
      const std::uint8_t kind = r < kinds.size() ? kinds[r] : kLineParagraph;
      if (kind == kLineAfterSpace) out += ' ';
      if (kind == kLineParagraph) out += '\n';
    }
    const std::string& line = lines[r];
    std::vector<std::pair<std::size_t, std::uint16_t>> starts;  // byte, column
    std::uint16_t width = 0;
    for (const unicode::Grapheme g : unicode::Graphemes(line)) {
      starts.push_back({g.offset, width});
      width = add_columns(width, static_cast<std::uint32_t>(std::max(unicode::cluster_width(g.text), 0)));
    }
    const std::uint16_t from = r == a.row ? a.column : 0;
    const std::uint16_t to = r == b.row ? b.column : width;
    // The separator has been added by now, so an empty line in the middle of a selection still
    // contributes its line feed.
    if (from >= to) continue;
    auto byte_at = [&](std::uint16_t column) {
      // A column inside a wide cluster moves on to the next cluster. With a two-column character
      // at column 0, a selection from column 1 leaves it out and one up to column 1 takes it in.
      for (const auto& [byte, start] : starts) {
        if (start >= column) return byte;
      }
      return line.size();
    };
    const std::size_t first = byte_at(from);
    out += line.substr(first, std::max(byte_at(to), first) - first);
  }
  return out;
}

}  // namespace vexa::render
