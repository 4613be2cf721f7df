// cell_records: the scrollback's record of one cell (scrollback.cpp describes the line
// format): its marker bytes and the formula both versions of the row loops encode with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vt/cell.h"

namespace vexa::vt::detail {

inline constexpr char rec_empty = 0x00;
inline constexpr char rec_cell = 0x03;
// Or-ed into rec_cell's marker for a protected cell: the flag sits above the three bytes.
inline constexpr char rec_protect = 0x04;
inline constexpr int protect_shift = 23;  // from Cell::protect down to rec_protect
inline constexpr std::size_t cell_record = 4;  // the marker and three bytes of the cell's bits
inline constexpr std::uint32_t record_bits = 0xFFFFFF;
static_assert((Cell::cp_mask | Cell::wide | Cell::spacer | Cell::spacer_head) == record_bits);
static_assert(Cell::protect >> protect_shift == rec_protect);
static_assert(rec_empty == 0, "an empty cell's bits are its record byte, as an ASCII cell's are");

// The record of one cell, and its length: masks, not conditions, since the compiler would make
// branches of those.
[[gnu::always_inline]] inline std::uint32_t cell_record_word(std::uint32_t bits, std::size_t& len) {
  const std::uint32_t other = 0u - static_cast<std::uint32_t>(bits >= 0x80);
  const std::uint32_t spacer = 0u - ((bits >> 22) & 1);
  static_assert(Cell::spacer == 1u << 22);
  const std::uint32_t record = static_cast<std::uint32_t>(rec_cell) |
                               ((bits >> protect_shift) & rec_protect) | (bits & record_bits) << 8;
  // A spacer is implied by the wide cell before it.
  len = (1 + (other & 3)) & ~spacer;
  return (bits & ~other) | (record & other);
}

// Writes the record of one cell at p, and three bytes past it that the next record
// overwrites; returns where the next one goes.
[[gnu::always_inline]] inline char* put_cell_record(const Cell& c, char* p) {
  std::size_t len;
  const std::uint32_t word = cell_record_word(c.bits, len);
  std::memcpy(p, &word, 4);
  return p + len;
}

}  // namespace vexa::vt::detail
