// The SSE2 row loops against the plain ones, byte for byte: random rows of every length up to
// 70 (so that every split into vector bodies and scalar tails occurs), biased towards the
// values where a vector compare goes wrong first (0x1F/0x20, 0x7E/0x7F, 0x80, flags, the top
// of the code point range, a style or link one off), and every output byte compared, those a
// loop may write past its result included.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vt/detail/cell_runs_scalar.h"
#include "vt/detail/cell_runs_sse2.h"

namespace vexa::vt::detail {
namespace {

constexpr std::size_t kMaxLength = 70;
constexpr std::uint16_t kStyle = 3;
constexpr std::uint16_t kLink = 1;

class Rows {
 public:
  std::uint8_t byte() {
    static constexpr std::uint8_t edges[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xC3, 0xFF};
    return rng_() % 4 == 0 ? edges[rng_() % 8] : static_cast<std::uint8_t>(0x20 + rng_() % 95);
  }
  // Mostly plain cells of kStyle and kLink, so that runs are long enough to reach the vector
  // bodies, then everything that ends a run.
  Cell cell() {
    switch (rng_() % 12) {
      case 0: return Cell{};
      case 1: return Cell{0x80, kStyle, kLink};
      case 2: return Cell{0x10FFFF | Cell::wide, kStyle, kLink};
      case 3: return Cell{Cell::spacer, kStyle, kLink};
      case 4: return Cell{Cell::spacer_head, 0, 0};
      case 5: return Cell{'a' | Cell::protect, kStyle, kLink};
      case 6: return Cell{'a', kStyle + 1, kLink};
      case 7: return Cell{'a', kStyle, kLink + 1};
      case 8: return Cell{static_cast<std::uint32_t>(0x4E00 + rng_() % 64) | Cell::grapheme, 0, 0};
      default: return Cell{byte() & 0x7Fu, kStyle, kLink};
    }
  }
  std::vector<Cell> row(std::size_t n) {
    std::vector<Cell> out(n);
    for (Cell& c : out) c = cell();
    return out;
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

 private:
  std::mt19937 rng_{20240611};
};

constexpr std::uint32_t kUpper = kStyle | std::uint32_t{kLink} << 16;

TEST(CellRunsSse2, ScansPrintableRunsAsThePlainLoop) {
  Rows rows;
  for (int round = 0; round < 200; ++round) {
    for (std::size_t n = 0; n <= kMaxLength; ++n) {
      std::vector<std::uint8_t> bytes(n);
      for (auto& b : bytes) b = round % 2 ? rows.byte() : static_cast<std::uint8_t>('a' + n % 26);
      if (n > 0 && round % 2 == 0) bytes[rows.below(static_cast<std::uint32_t>(n))] = rows.byte();
      ASSERT_EQ(sse2::printable_ascii_run(bytes.data(), n),
                scalar::printable_ascii_run(bytes.data(), n))
          << "length " << n << " round " << round;
    }
  }
}

TEST(CellRunsSse2, WritesCellsAsThePlainLoop) {
  Rows rows;
  for (int round = 0; round < 50; ++round) {
    const std::uint32_t bits = round % 2 ? Cell::protect : 0;
    const std::uint32_t upper = rows.below(0x10000) | rows.below(0x10000) << 16;
    for (std::size_t n = 0; n <= kMaxLength; ++n) {
      SCOPED_TRACE(::testing::Message() << "length " << n << " round " << round);
      std::vector<std::uint8_t> text(n + 8);
      for (auto& b : text) b = static_cast<std::uint8_t>(0x20 + rows.below(95));
      const std::vector<Cell> before = rows.row(n + 8);
      std::vector<Cell> ours = before;
      std::vector<Cell> plain = before;
      sse2::write_ascii_sixteens(ours.data(), text.data(), n, bits, upper);
      scalar::write_ascii_sixteens(plain.data(), text.data(), n, bits, upper);
      EXPECT_EQ(ours, plain);
      if (n >= 1 && n <= 8) {
        ours = before;
        plain = before;
        sse2::write_ascii_cells8(ours.data(), text.data(), n, bits, upper);
        scalar::write_ascii_cells8(plain.data(), text.data(), n, bits, upper);
        EXPECT_EQ(ours, plain);
      }
    }
  }
}

TEST(CellRunsSse2, ReadsRowsBackAsThePlainLoop) {
  Rows rows;
  for (int round = 0; round < 200; ++round) {
    for (std::size_t n = 0; n <= kMaxLength; ++n) {
      SCOPED_TRACE(::testing::Message() << "length " << n << " round " << round);
      std::vector<Cell> row = rows.row(n + 8);
      // A plain stretch from the start, so that the vector bodies run before the first stop.
      const std::size_t plain_start = rows.below(static_cast<std::uint32_t>(n + 1));
      for (std::size_t i = 0; i < plain_start; ++i) {
        row[i] = Cell{static_cast<std::uint32_t>('a' + i % 26), kStyle, kLink};
      }
      std::vector<char> ours(n + 16, '?');
      std::vector<char> plain(n + 16, '?');
      EXPECT_EQ(sse2::plain_cells_to_bytes(row.data(), n, kStyle, kLink, ours.data()),
                scalar::plain_cells_to_bytes(row.data(), n, kStyle, kLink, plain.data()));
      EXPECT_EQ(ours, plain);
      EXPECT_EQ(sse2::plain_cells8(row.data(), kUpper, ours.data()),
                scalar::plain_cells8(row.data(), kUpper, plain.data()));
      EXPECT_EQ(ours, plain);
      EXPECT_EQ(sse2::one_style(row.data(), n, kStyle, kLink),
                scalar::one_style(row.data(), n, kStyle, kLink));
      // One style throughout, or all but one cell.
      for (Cell& c : row) c = Cell{c.bits, kStyle, kLink};
      if (n > 0 && round % 2 == 1) row[rows.below(static_cast<std::uint32_t>(n))].link = 0;
      EXPECT_EQ(sse2::one_style(row.data(), n, kStyle, kLink),
                scalar::one_style(row.data(), n, kStyle, kLink));
    }
  }
}

TEST(CellRunsSse2, MarksStyleChangesInPlainRowsAsThePlainLoop) {
  Rows rows;
  const std::uint32_t uppers[] = {kUpper, kUpper + 1, kUpper + (1u << 16)};
  for (int round = 0; round < 200; ++round) {
    for (std::size_t n = 0; n <= 64; ++n) {
      SCOPED_TRACE(::testing::Message() << "length " << n << " round " << round);
      // Plain cells in runs of random styles and lengths; in every other round, one cell of
      // any kind somewhere.
      std::vector<Cell> row(n);
      std::uint32_t upper = kUpper;
      for (Cell& c : row) {
        if (rows.below(3) == 0) upper = uppers[rows.below(3)];
        c = Cell{rows.byte() & 0x7Fu, static_cast<std::uint16_t>(upper),
                 static_cast<std::uint16_t>(upper >> 16)};
      }
      if (n > 0 && round % 2 == 1) row[rows.below(static_cast<std::uint32_t>(n))] = rows.cell();
      const std::uint32_t prev = uppers[rows.below(3)];
      std::vector<char> ours(n + 8, '?');
      std::vector<char> plain(n + 8, '?');
      const scalar::PlainRuns a = sse2::plain_runs64(row.data(), n, prev, ours.data());
      const scalar::PlainRuns b = scalar::plain_runs64(row.data(), n, prev, plain.data());
      ASSERT_EQ(a.plain, b.plain);
      if (!a.plain) continue;
      EXPECT_EQ(a.starts, b.starts);
      EXPECT_EQ(std::vector<char>(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n)),
                std::vector<char>(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n)));
    }
  }
}

TEST(CellRunsSse2, FindsTrailingBlanksAndEncodesRecordsAsThePlainLoop) {
  Rows rows;
  for (int round = 0; round < 200; ++round) {
    for (std::size_t n = 0; n <= kMaxLength; ++n) {
      SCOPED_TRACE(::testing::Message() << "length " << n << " round " << round);
      std::vector<Cell> row = rows.row(n);
      // Trailing all-zero cells of any length, with the odd cell that is not quite zero.
      for (std::size_t i = rows.below(static_cast<std::uint32_t>(n + 1)); i < n; ++i) {
        row[i] = rows.below(8) == 0 ? Cell{0, 0, 1} : Cell{};
      }
      EXPECT_EQ(sse2::used_length(row.data(), n), scalar::used_length(row.data(), n));
      std::vector<char> ours(n * 4 + 4, '?');
      std::vector<char> plain(n * 4 + 4, '?');
      EXPECT_EQ(sse2::cell_records(row.data(), n, ours.data()) - ours.data(),
                scalar::cell_records(row.data(), n, plain.data()) - plain.data());
      EXPECT_EQ(ours, plain);
    }
  }
}

}  // namespace
}  // namespace vexa::vt::detail
