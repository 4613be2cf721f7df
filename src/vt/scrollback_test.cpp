// Tests for the scrollback store and the row loops it rests on: lines of every kind read back
// as they went in across block boundaries and limits, and the SSE2 loops agree with a plain
// reading of the cells at every length and stopping point.
#include <gtest/gtest.h>

#include "vt/detail/cell_runs.h"
#include "vt/detail/scrollback.h"
#include "vt/testing/test_terminal.h"

namespace vexa::vt {
namespace {

// A line with ASCII, a wide character, a cluster, protected cells, two styles, a link and
// trailing blanks.
LineCells sample_line(std::size_t n, std::uint16_t cols) {
  LineCells line;
  line.cells.assign(cols, Cell{});
  Style red;
  red.fg = Color::palette_index(1);
  line.styles.push_back(red);
  std::uint16_t x = 0;
  for (char ch : std::to_string(n)) line.cells[x++] = Cell{static_cast<std::uint32_t>(ch), 0, 0};
  line.cells[x++] = Cell{0x4E2D | Cell::wide, 1, 7};
  line.cells[x++] = Cell{Cell::spacer, 1, 7};
  line.cells[x] = Cell{'e' | Cell::grapheme, 0, 0};
  line.tails.emplace_back(x++, std::u32string(1, 0x301));
  // Protected cells (DECSCA): ASCII, wide with its spacer, and a blank.
  line.cells[x++] = Cell{'p' | Cell::protect, 1, 0};
  line.cells[x++] = Cell{0x4E2D | Cell::wide | Cell::protect, 0, 0};
  line.cells[x++] = Cell{Cell::spacer | Cell::protect, 0, 0};
  line.cells[x] = Cell{Cell::protect, 0, 0};
  line.wrapped = n % 2 == 1;
  line.prompt = n % 3 == 0 ? PromptMark::prompt : PromptMark::none;
  return line;
}

void expect_same(const LineCells& got, const LineCells& want) {
  ASSERT_EQ(got.cells.size(), want.cells.size());
  for (std::size_t x = 0; x < want.cells.size(); ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(got.cells[x].bits, want.cells[x].bits);
    EXPECT_EQ(got.cells[x].link, want.cells[x].link);
    EXPECT_EQ(got.style(got.cells[x]), want.style(want.cells[x]));
  }
  EXPECT_EQ(got.text(), want.text());
  EXPECT_EQ(got.wrapped, want.wrapped);
  EXPECT_EQ(got.prompt, want.prompt);
}

TEST(Scrollback, LinesReadBackAcrossBlocksAndLimit) {
  // 3,000 lines of 40 columns fill several blocks; the limit drops the oldest whole blocks.
  Scrollback sb;
  sb.set_limit(1000);
  for (std::size_t n = 0; n < 3000; ++n) sb.push_line(sample_line(n, 40));
  ASSERT_EQ(sb.size(), 1000u);
  LineCells got;
  for (std::size_t i : {0u, 1u, 499u, 998u, 999u}) {
    SCOPED_TRACE(i);
    sb.read(i, got);
    expect_same(got, sample_line(2000 + i, 40));
    EXPECT_EQ(sb.wrapped(i), got.wrapped);
    EXPECT_EQ(sb.prompt(i), got.prompt);
  }
  // Taking the newest lines back and pushing more keeps the order.
  sb.pop_newest(got);
  expect_same(got, sample_line(2999, 40));
  sb.push_line(sample_line(5000, 40));
  sb.read(sb.size() - 1, got);
  expect_same(got, sample_line(5000, 40));
  sb.read(sb.size() - 2, got);
  expect_same(got, sample_line(2998, 40));
  // A lower limit trims at once; clearing empties and the store is usable again.
  sb.set_limit(10);
  EXPECT_EQ(sb.size(), 10u);
  sb.clear();
  EXPECT_TRUE(sb.empty());
  sb.push_line(sample_line(7, 40));
  sb.read(0, got);
  expect_same(got, sample_line(7, 40));
}

TEST(Scrollback, LineLargerThanABlock) {
  // 30,000 wide characters with tails encode past the 64 KB block size; the last one, in the
  // last column of the full row, once lost its tail on the way back.
  LineCells big;
  for (std::uint16_t x = 0; x + 1 < 60000; x += 2) {
    big.cells.push_back(Cell{0x1F600 | Cell::wide | Cell::grapheme, 0, 0});
    big.cells.push_back(Cell{Cell::spacer, 0, 0});
    big.tails.emplace_back(x, std::u32string(1, 0x1F3FD));
  }
  Scrollback sb;
  sb.push_line(sample_line(1, 40));
  sb.push_line(big);
  sb.push_line(sample_line(2, 40));
  LineCells got;
  sb.read(1, got);
  expect_same(got, big);
  sb.read(2, got);
  expect_same(got, sample_line(2, 40));
}

TEST(Scrollback, RowsOfOneStyleReadBack) {
  // Rows in a single style take their own encoding: every kind of cell in one, and tails of
  // one- to four-byte code points, in the default style and in another with a link.
  Style bold;
  bold.flags = attr::bold;
  for (std::uint16_t style : {0, 1}) {
    SCOPED_TRACE(style);
    const std::uint16_t link = style == 0 ? 0 : 3;
    LineCells line;
    line.styles.push_back(bold);
    auto put = [&](std::uint32_t bits) { line.cells.push_back(Cell{bits, style, link}); };
    put('a');
    put(0x65E5 | Cell::wide);
    put(Cell::spacer);
    put('e' | Cell::grapheme);
    line.tails.emplace_back(3, U"́̂");
    put('p');
    put(0x3B1);
    put('1' | Cell::grapheme);
    line.tails.emplace_back(6, U"️⃣");
    put(0x1F44D | Cell::wide | Cell::grapheme);
    put(Cell::spacer);
    line.tails.emplace_back(7, U"🏽");
    put(0);
    put('#' | Cell::grapheme);
    line.tails.emplace_back(10, U"éx😀");
    put(Cell::spacer_head);
    Scrollback sb;
    sb.push_line(line);
    LineCells got;
    sb.read(0, got);
    expect_same(got, line);
  }
}

TEST(Scrollback, RowsOfManyStylesReadBack) {
  // Short runs of text in changing styles and links (colour changes between words), at
  // widths around the eight cells read in one step and the 64 marked in one pass, with a wide
  // character part way along in some and blanks of the default style and of another at the
  // end in others. The last variant changes style every 32 cells, so that a pass of 64 starts
  // in the style the one before it started in.
  Style red;
  red.fg = Color::palette_index(1);
  Style rgb;
  rgb.bg = Color::rgb_value(1, 2, 3);
  for (std::uint16_t cols : {7, 8, 9, 17, 40, 64, 65, 130}) {
    for (int variant = 0; variant < 7; ++variant) {
      SCOPED_TRACE(::testing::Message() << cols << " columns, variant " << variant);
      LineCells line;
      line.styles.push_back(red);
      line.styles.push_back(rgb);
      line.cells.assign(cols, Cell{});
      const std::size_t text = cols - static_cast<std::size_t>(variant % 3) * 2;
      for (std::size_t x = 0, run = 0; x < text; ++run) {
        const std::size_t len =
            variant == 6 ? 32 : 1 + (run * 5 + static_cast<std::size_t>(variant)) % 9;
        const auto style = static_cast<std::uint16_t>(run % (variant == 6 ? 2 : 3));
        const auto link = static_cast<std::uint16_t>(run % 4 == 3 ? 9 : 0);
        for (std::size_t i = 0; i < len && x < text; ++i, ++x) {
          line.cells[x] = Cell{static_cast<std::uint32_t>('a' + x % 26), style, link};
        }
      }
      if (variant >= 3 && variant < 6 && cols > 4) {
        line.cells[3] = Cell{0x65E5 | Cell::wide, 1, 0};
        line.cells[4] = Cell{Cell::spacer, 1, 0};
      }
      // Blanks of another style at the end are kept; default ones go.
      if (variant == 1) line.cells[cols - 1] = Cell{0, 2, 0};
      Scrollback sb;
      sb.push_line(line);
      LineCells got;
      sb.read(0, got);
      expect_same(got, line);
    }
  }
}

TEST(Scrollback, ScreenRowsKeepWhatTheyShowed) {
  testing::TestTerminal t(12, 2);
  t.feed("\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\ \x1b[7mrev\x1b[m\r\n");
  t.feed("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9 \xe2\x9d\xa4\xef\xb8\x8f\r\n\r\n");
  const Screen& s = t.screen();
  ASSERT_EQ(s.history_size(), 2u);
  LineCells first;
  s.read_row(0, first);
  EXPECT_EQ(first.text(), "link rev");
  EXPECT_NE(first.cells[0].link, 0);
  EXPECT_EQ(first.cells[4].link, 0);
  EXPECT_EQ(first.style(first.cells[5]).flags, attr::inverse);
  EXPECT_EQ(s.row_text(1), "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9 \xe2\x9d\xa4\xef\xb8\x8f");
}

// A row keeps how far it was written, so that going to history does not scan it: every way of
// writing a row must widen that, or history loses the row's right part.
TEST(Scrollback, RowsWrittenEveryWayReachHistoryWhole) {
  struct Case {
    const char* name;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"print", "abc\r\nde"},
      {"after a move", "\x1b[1;8Hxy\x1b[2;9Hz"},
      {"erase to the end in a colour", "ab\x1b[41m\x1b[K\x1b[m"},
      {"erase characters in a colour", "\x1b[1;4H\x1b[44m\x1b[3X\x1b[m"},
      {"insert mode", "abc\x1b[1G\x1b[4hXY\x1b[4l"},
      {"insert characters", "abcdefgh\x1b[1G\x1b[2@"},
      {"delete characters", "abcdefghij\x1b[1G\x1b[2P"},
      {"wide at the edge", "\x1b[1;9H\xe4\xb8\xad"},
      {"repeat", "a\x1b[8b"},
      {"screen alignment", "\x1b#8"},
      {"cluster", "\x1b[1;9He\xcc\x81"},
      {"scroll down", "abcdefghij\x1b[T\x1b[1;10Hk"},
      {"left and right margins", "abcdefghij\r\nklmnopqrst\x1b[?69h\x1b[3;8s\x1b[1;1r\x1b[1;3H\x1b[S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestTerminal t(10, 3);
    t.feed(c.input);
    // The row's text and how many of its cells are not in the default style.
    using Shown = std::pair<std::string, std::size_t>;
    const auto shown = [&](std::size_t row) {
      LineCells line;
      t.screen().read_row(row, line);
      Shown out{line.text(), 0};
      for (const Cell& cell : line.cells) out.second += line.style(cell) == Style{} ? 0 : 1;
      return out;
    };
    const std::size_t before = t.screen().history_size();
    std::vector<Shown> rows;
    for (std::size_t y = 0; y < 3; ++y) rows.push_back(shown(before + y));
    t.feed("\x1b[?69l\x1b[r\x1b[3;1H\n\n\n");
    ASSERT_EQ(t.screen().history_size(), before + 3);
    for (std::size_t y = 0; y < 3; ++y) EXPECT_EQ(shown(before + y), rows[y]) << "row " << y;
  }
}

// Rows of every length around the 64 cells one marking pass takes, of every kind, through the
// store and through reflows to narrower and wider widths. An empty row (none of its cells
// written) at a width change once read a cell past the end and killed the program.
enum class RowKind { blank, plain, styled, wide, linked };

const char* kind_name(RowKind k) {
  switch (k) {
    case RowKind::blank:
      return "blank";
    case RowKind::plain:
      return "plain";
    case RowKind::styled:
      return "styled";
    case RowKind::wide:
      return "wide";
    case RowKind::linked:
      return "linked";
  }
  return "?";
}

// A row of `n` cells of one kind, as bytes for a terminal: blank is n blanks in the default
// style (nothing to keep), styled changes colour every 5 cells, wide is CJK (a narrow cell
// last when n is odd), linked is text under a hyperlink with a plain cell between two links.
std::string row_bytes(RowKind kind, std::size_t n) {
  std::string out;
  switch (kind) {
    case RowKind::blank:
      out.assign(n, ' ');
      break;
    case RowKind::plain:
      for (std::size_t x = 0; x < n; ++x) out.push_back(static_cast<char>('a' + x % 26));
      break;
    case RowKind::styled:
      for (std::size_t x = 0; x < n; ++x) {
        if (x % 5 == 0) out += "\x1b[3" + std::to_string(x / 5 % 8) + "m";
        out.push_back(static_cast<char>('A' + x % 26));
      }
      out += "\x1b[m";
      break;
    case RowKind::wide:
      for (std::size_t x = 0; x + 1 < n; x += 2) out += "\xe4\xb8\xad";
      if (n % 2 == 1) out.push_back('z');
      break;
    case RowKind::linked:
      for (std::size_t x = 0; x < n; ++x) {
        if (x % 7 == 0) out += "\x1b]8;;http://h/" + std::to_string(x / 7 % 2) + "\x1b\\";
        if (x % 7 == 6) out += "\x1b]8;;\x1b\\";
        out.push_back(static_cast<char>('0' + x % 10));
      }
      out += "\x1b]8;;\x1b\\";
      break;
  }
  return out;
}

// A cell as its readers see it: its bits, its style's value and its link's target.
struct SeenCell {
  std::uint32_t bits;
  Style style;
  std::string uri;
  friend bool operator==(const SeenCell&, const SeenCell&) = default;
};

// The logical lines of the whole terminal (history, then the page), each row's cells joined
// across soft wraps as a reflow joins them, trailing default blanks dropped.
std::vector<std::vector<SeenCell>> logical_lines(const testing::TestTerminal& t) {
  std::vector<std::vector<SeenCell>> lines(1);
  const Screen& s = t.screen();
  LineCells row;
  for (std::size_t i = 0; i < s.total_rows(); ++i) {
    s.read_row(i, row);
    std::size_t n = row.cells.size();
    if (row.wrapped) {
      while (n > 0 && row.cells[n - 1].has(Cell::spacer_head)) --n;
    }
    for (std::size_t x = 0; x < n; ++x) {
      const Cell& c = row.cells[x];
      const std::string* uri = t.term.hyperlink_uri(c.link);
      lines.back().push_back({c.bits, row.style(c), uri ? *uri : ""});
    }
    if (!row.wrapped) {
      auto& line = lines.back();
      while (!line.empty() && line.back() == SeenCell{0, Style{}, ""}) line.pop_back();
      lines.emplace_back();
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(Scrollback, RowsOfEveryLengthAndKindSurviveTheStoreAndReflow) {
  const RowKind kinds[] = {RowKind::blank, RowKind::plain, RowKind::styled, RowKind::wide,
                           RowKind::linked};
  for (std::size_t n : {0u, 1u, 63u, 64u, 65u, 200u}) {
    for (RowKind kind : kinds) {
      SCOPED_TRACE(::testing::Message() << n << " cells, " << kind_name(kind));
      // Three rows of the kind between unwritten rows, scrolled into the history.
      testing::TestTerminal t(200, 4);
      const std::string row = row_bytes(kind, n);
      t.feed("\r\n" + row + "\r\n" + row + "\r\n\r\n" + row + "\r\n\r\n\r\n\r\n");
      ASSERT_GE(t.screen().history_size(), 5u);
      const auto want = logical_lines(t);
      // Straight from the store: the screen rows that went there read back as they were.
      LineCells got;
      for (std::size_t i = 0; i < t.screen().history_size(); ++i) {
        t.screen().scrollback().read(i, got);
        Scrollback again;
        again.push_line(got);
        LineCells back;
        again.read(0, back);
        expect_same(back, got);
      }
      // One column last: a wide character cannot stand in it.
      for (std::uint16_t cols : {199, 65, 64, 63, 7, 3, 2, 130, 201, 400, 1}) {
        SCOPED_TRACE(::testing::Message() << "reflowed to " << cols);
        t.resize(cols, 4, 8, 16);
        const auto lines = logical_lines(t);
        if (cols > 1 || kind != RowKind::wide) {
          EXPECT_EQ(lines, want);
        }
      }
    }
  }
}

// The cells of a plain reading, for comparison with the SSE2 loops.
std::size_t plain_prefix(const std::vector<Cell>& cells, std::uint16_t style, std::uint16_t link) {
  std::size_t n = 0;
  while (n < cells.size() && cells[n].bits < 0x80 && cells[n].style == style &&
         cells[n].link == link) {
    ++n;
  }
  return n;
}

TEST(CellRuns, AgreeWithAPlainReadingAtEveryStop) {
  for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 33u}) {
    for (std::size_t stop = 0; stop <= len; ++stop) {
      // What breaks the run at `stop`: a flag, a code point past ASCII, another style or link.
      for (Cell breaker : {Cell{'a' | Cell::protect, 3, 0}, Cell{0xE9, 3, 0}, Cell{'a', 4, 0},
                           Cell{'a', 3, 1}}) {
        SCOPED_TRACE(::testing::Message() << "len " << len << " stop " << stop);
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < len; ++i) {
          cells.push_back(Cell{static_cast<std::uint32_t>(0x21 + i % 90), 3, 0});
        }
        if (stop < len) cells[stop] = breaker;
        std::vector<char> out(len + 8, '?');
        std::size_t n = detail::plain_cells_to_bytes(cells.data(), cells.size(), 3, 0, out.data());
        ASSERT_EQ(n, plain_prefix(cells, 3, 0));
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], static_cast<char>(cells[i].bits));
      }
      // Trailing blanks start after the last cell that is not all zero.
      std::vector<Cell> row(len, Cell{});
      if (stop < len) row[stop] = Cell{0, 1, 0};
      EXPECT_EQ(detail::used_length(row.data(), row.size()), stop < len ? stop + 1 : 0);
    }
    std::vector<std::uint8_t> text(len);
    for (std::size_t i = 0; i < len; ++i) text[i] = static_cast<std::uint8_t>(0x20 + i % 95);
    std::vector<Cell> written(len + 1, Cell{'#', 9, 9});
    detail::write_ascii_cells(written.data(), text.data(), len, Cell::protect, 5, 6);
    for (std::size_t i = 0; i < len; ++i) {
      EXPECT_EQ(written[i], (Cell{text[i] | Cell::protect, 5, 6})) << len << " " << i;
    }
    EXPECT_EQ(written[len], (Cell{'#', 9, 9})) << "wrote past the end at " << len;
  }
}

}  // namespace
}  // namespace vexa::vt
