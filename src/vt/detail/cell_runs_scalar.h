// cell_runs_scalar: the row loops one byte or cell at a time. The reference the SSE2 version
// (cell_runs_sse2.h) is held to, and the version on processors without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vt/cell.h"

namespace vexa::vt::detail::scalar {

// The length of the leading run of printable ASCII (0x20..0x7E).
inline std::size_t printable_ascii_run(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
  return i;
}

// The length of the leading run of bytes from 0x20 up: a string sequence's text up to its next
// control byte.
inline std::size_t string_text_run(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] >= 0x20) ++i;
  return i;
}

// Cells for n bytes: code point in[i] with the flags in `bits`, then `upper` (style | link
// << 16).
inline void write_cells(Cell* out, const std::uint8_t* in, std::size_t n, std::uint32_t bits,
                        std::uint32_t upper) {
  const std::uint64_t high = static_cast<std::uint64_t>(upper) << 32;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t word = high | in[i] | bits;
    std::memcpy(static_cast<void*>(out + i), &word, sizeof word);
  }
}

// Cells for the first n / 16 * 16 bytes.
void write_ascii_sixteens(Cell* out, const std::uint8_t* in, std::size_t n, std::uint32_t bits,
                          std::uint32_t upper);

// Writes the first n (1 to 8) of the eight cells at out and leaves the others as they were.
// The vector version reads all eight bytes at in, so all eight must be readable.
inline void write_ascii_cells8(Cell* out, const std::uint8_t* in, std::size_t n,
                               std::uint32_t bits, std::uint32_t upper) {
  write_cells(out, in, n, bits, upper);
}

// How many of the eight cells at in, from the first, are plain (below 0x80, no flags) and
// carry `upper` (style | link << 16), 0 to 8; their code points go to out as bytes, and all
// eight bytes at out are written whatever the count (each cell's bits, 255 at most).
inline std::size_t plain_cells8(const Cell* in, std::uint32_t upper, char* out) {
  std::size_t n = 8;
  for (std::size_t i = 8; i-- > 0;) {
    const std::uint32_t bits = in[i].bits;
    out[i] = static_cast<char>(bits < 0xFF ? bits : 0xFF);
    if (bits >= 0x80 || (in[i].style | static_cast<std::uint32_t>(in[i].link) << 16) != upper) {
      n = i;
    }
  }
  return n;
}

// Copies the code points of the leading cells that are plain (below 0x80, no flags) and carry
// exactly `style` and `link` into out; returns how many it took (at most n).
std::size_t plain_cells_to_bytes(const Cell* in, std::size_t n, std::uint16_t style,
                                 std::uint16_t link, char* out);

// Where a row of plain cells changes style or link: for n (up to 64) cells at in, after a cell
// whose style | link << 16 is `prev`, bit i of `starts` is set when cell i's differs from the
// cell's before it. Their code points go to out as bytes. `plain` is false when any of the
// cells is not plain (below 0x80, no flags); then neither the marks nor the bytes mean anything.
struct PlainRuns {
  bool plain;
  std::uint64_t starts;
};
PlainRuns plain_runs64(const Cell* in, std::size_t n, std::uint32_t prev, char* out);

// Whether all n cells carry `style` and `link`.
bool one_style(const Cell* in, std::size_t n, std::uint16_t style, std::uint16_t link);

// The length of the cells without their trailing run of all-zero cells (blank, default
// style, no link).
std::size_t used_length(const Cell* in, std::size_t n);

// The scrollback records of n cells (cell_records.h); writes up to three bytes past them and
// returns where they end.
char* cell_records(const Cell* cells, std::size_t n, char* p);

}  // namespace vexa::vt::detail::scalar
