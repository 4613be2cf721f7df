/*
 * Shapes interface strings into cells by writing them to a private one-row terminal and reading
 * its snapshot back, so text is split into cells the way the terminal does it. The terminal is
 * kept between calls and only ever widened, and each call clears it first. Text from outside has
 * to pass clean_chrome_controls before shaping, because shape_text feeds its bytes as they are.
 * The label cache builds on both steps and shapes a tab title again only when its slot holds a
 * different one.
 */
#include "render/chrome_text.h"

#include <algorithm>

#include "base/fatal.h"
#include "render/ui_palette.h"
#include "terminal/terminal.h"
#include "unicode/graphemes.h"
#include "unicode/utf8.h"
#include "unicode/width.h"

namespace vexa::render {
namespace {

// Erase the whole display, cursor home.
constexpr std::string_view kReset = "\x1b[2J\x1b[H";

// Callers get a usable terminal or none at all: either failure goes to base::fatal, and the code
// after it relies on that call not returning.
std::unique_ptr<terminal::Terminal> make_terminal(const terminal::TerminalColors& colors) {
  auto made = terminal::Terminal::create(base::ColCount(4), base::RowCount(1), colors);
  if (!made) base::fatal("chrome text shaper terminal " + made.error().text());
  if (auto sized = (*made)->resize(base::ColCount(4), base::RowCount(1), 1, 1); !sized) {
    base::fatal("chrome text shaper resize " + sized.error().text());
  }
  return std::move(*made);
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// The private-use characters the interface's own flow markup is written in.
bool is_markup(char32_t cp) { return cp >= 0xE000 && cp <= 0xE005; }

// The bidi formatting controls: marks, embeddings, overrides and isolates. Outside text could
// reorder what is drawn after it with them.
bool is_bidi_control(char32_t cp) {
  return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// The byte length of the first `chars` code points of the text.
std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < chars && pos < text.size(); ++n) {
    // Advances at least one byte even if the decoder reports length 0; otherwise the loop would
    // never end.
    pos += std::max<std::size_t>(unicode::decode_utf8(text, pos).length, 1);
  }
  return std::min(pos, text.size());
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    pos += std::max<std::size_t>(unicode::decode_utf8(text, pos).length, 1);
  }
  return n;
}

}  // namespace

ChromeTextShaper::ChromeTextShaper(const UiPalette& palette) : ChromeTextShaper(palette.terminal) {}

ChromeTextShaper::ChromeTextShaper(const terminal::TerminalColors& colors)
    : terminal_(make_terminal(colors)) {}

ChromeTextShaper::ChromeTextShaper(ChromeTextShaper&&) noexcept = default;
ChromeTextShaper& ChromeTextShaper::operator=(ChromeTextShaper&&) noexcept = default;
ChromeTextShaper::~ChromeTextShaper() = default;

ChromeText ChromeTextShaper::shape_text(std::string_view text) {
  // The limit counts code points, not bytes, so the cut does not split a character's UTF-8
  // sequence. It comes before the sentinel is added, which therefore is never cut off.
  std::string buffer(text.substr(0, prefix_bytes(text, kMaxShapedChars)));
  // The sentinel keeps trailing spaces: the row lists only cells that show text.
  buffer += '|';
  const std::size_t n = count_chars(buffer);
  // Two columns for each code point, sentinel included, and four to spare, so that the text stays
  // on the single row. "ab" counts 3 with the sentinel and asks for 10. The cap is the largest
  // 16-bit column count.
  const std::size_t wanted = std::min<std::size_t>(2 * n + 4, 0xFFFF);
  if (columns_ < wanted) {
    if (auto sized = terminal_->resize(base::ColCount(static_cast<std::uint16_t>(wanted)),
                                       base::RowCount(1), 1, 1);
        !sized) {
      base::fatal("chrome text shaper resize " + sized.error().text());
    }
    columns_ = static_cast<std::uint16_t>(wanted);
  }
  // The terminal still holds the text and cursor of the previous call, so the reset has to be fed
  // first.
  terminal_->feed({reinterpret_cast<const std::uint8_t*>(kReset.data()), kReset.size()});
  terminal_->feed({reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()});
  terminal_->mark_dirty();
  auto snapshot = terminal_->snapshot();
  if (!snapshot) base::fatal("chrome text shaper snapshot " + snapshot.error().text());

  ChromeText out;
  // Points into the snapshot's rows, so it is valid only while `snapshot` lives. Without a row 0
  // the result is empty.
  const terminal::SnapshotRow* row = nullptr;
  for (const terminal::SnapshotRow& r : snapshot->rows) {
    if (r.y == 0) row = &r;
  }
  if (row == nullptr) return out;
  out.reserve(row->cells.size());
  std::uint32_t next = 0;
  for (const terminal::SnapshotCell& cell : row->cells) {
    // Columns the snapshot does not list become one-column spaces: one-column cells at 0 and 3 get
    // two spaces between them.
    while (next < cell.column) {
      out.push_back({terminal::SmallText(" "), 1, kCellPlain});
      ++next;
    }
    out.push_back({cell.text, cell.width, kCellPlain});
    next = std::min<std::uint32_t>(std::uint32_t{cell.column} + std::max<std::uint16_t>(cell.width, 1),
                                   0xFFFF);
  }
  // Removes one cell at most, so a "|" that ends the caller's own text stays.
  if (!out.empty() && out.back().text == std::string_view("|")) out.pop_back();
  for (ChromeCell& cell : out) {
    // Replaces the terminal's width with the one measured from the cluster, raised to at least 1.
    cell.width = static_cast<std::uint16_t>(std::max(1, unicode::cluster_width(cell.text.as_bytes())));
  }
  return out;
}

std::string clean_chrome_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    const std::size_t len = std::max<std::size_t>(d.length, 1);
    const bool well_formed = unicode::is_well_formed(text, pos, d);
    if (!well_formed) {
      // Kept raw, stray bytes on either side of a dropped mark would join into a mark.
      out += "\xEF\xBF\xBD";
    } else if (is_control(d.cp)) {
      // A space, not nothing, keeps the words on either side apart: "a\nb" becomes "a b".
      out += ' ';
    } else if (!is_markup(d.cp) && !is_bidi_control(d.cp)) {
      // Markup and bidi controls match no branch and disappear without a space.
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

ChromeText shape_chrome_str(ChromeTextShaper& shaper, std::string_view text) {
  // Cleaning must come first: an escape sequence in the text would otherwise act as a command on
  // the shaper's terminal.
  return shaper.shape_text(clean_chrome_controls(text));
}

std::uint16_t chrome_text_width(std::string_view text) {
  std::uint16_t width = 0;
  for (const unicode::Grapheme g : unicode::Graphemes(text)) {
    // Measures the string as given, without cleaning it or using a shaper.
    width = add_columns(width, static_cast<std::uint32_t>(unicode::cluster_width(g.text)));
  }
  return width;
}

std::uint16_t cells_width(std::span<const ChromeCell> cells) {
  std::uint16_t width = 0;
  // Counts a cell of width 0 as one column, the same step push_chrome_cells takes when it places
  // the cells.
  for (const ChromeCell& cell : cells) width = add_columns(width, std::max<std::uint16_t>(cell.width, 1));
  return width;
}

std::string cells_text(std::span<const ChromeCell> cells) {
  std::string out;
  for (const ChromeCell& cell : cells) out += cell.text.as_bytes();
  return out;
}

// `labels` and `shaped` are parallel lists with one slot per present tab: `i` walks all tab
// positions, `j` only those that hold a tab. Slots go by position, so when the first of A, B, C
// closes, B and C each meet another title, both are shaped again and the result is 2.
std::size_t shape_chrome_label(ChromeLabelCache& cache, const DockTabSource& tabs) {
  const std::uint64_t n = tabs.tab_count();
  std::size_t j = 0;
  std::size_t shaped = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const SessionTabView* tab = tabs.tab(i);
    if (tab == nullptr) continue;
    std::string title = clean_chrome_controls(tab->title());

    // Compares cleaned titles, so a change only in characters that cleaning drops costs no
    // shaping.
    if (j < cache.labels.size() && cache.labels[j] == title) {
      ++j;
      continue;
    }
    // The title is already clean, so it goes straight to shape_text.
    ChromeText cells = cache.shaper.shape_text(title);
    ++shaped;
    if (j == cache.labels.size()) {
      cache.labels.push_back(std::move(title));
      cache.shaped.push_back(std::move(cells));
    } else {
      cache.labels[j] = std::move(title);
      cache.shaped[j] = std::move(cells);
    }
    ++j;
  }
  // Only the present tabs stay: a slot without a tab leaves no stale entry behind.
  cache.labels.resize(j);
  cache.shaped.resize(j);
  return shaped;
}

}  // namespace vexa::render
