// cell_runs: the row loops that carry most of the output a terminal sees: printing a run of
// text into cells, and turning a row of plain cells back into bytes (after finding where its
// trailing blanks start) when it scrolls into the scrollback. They work many cells at a time.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vt/cell.h"

namespace vexa::vt::detail {

// Cells for the first n / 16 * 16 bytes.
void write_ascii_sixteens(Cell* out, const std::uint8_t* in, std::size_t n, std::uint32_t bits,
                          std::uint32_t upper);

// Writes n cells: code point in[i] with the flags in `bits`, then `style` and `link`. Inline,
// since most runs are a few cells long.
inline void write_ascii_cells(Cell* out, const std::uint8_t* in, std::size_t n,
                              std::uint32_t bits, std::uint16_t style, std::uint16_t link) {
  const std::uint32_t upper = style | (static_cast<std::uint32_t>(link) << 16);
  if (n >= 16) write_ascii_sixteens(out, in, n, bits, upper);
  const std::uint64_t high = static_cast<std::uint64_t>(upper) << 32;
  for (std::size_t i = n & ~std::size_t{15}; i < n; ++i) {
    std::uint64_t word = high | in[i] | bits;
    std::memcpy(static_cast<void*>(out + i), &word, sizeof word);
  }
}

// Per run length, which 32-bit words of eight cells the run covers.
struct alignas(64) RunMasks {
  std::int32_t words[9][16];
};
constexpr RunMasks make_run_masks() {
  RunMasks m{};
  for (int n = 0; n <= 8; ++n) {
    for (int w = 0; w < 16; ++w) m.words[n][w] = w / 2 < n ? -1 : 0;
  }
  return m;
}
inline constexpr RunMasks run_masks = make_run_masks();

// Two cells at dst become `cells` in the words `take` has set: old ^ ((old ^ new) & take).
[[gnu::always_inline]] inline void blend_cells(__m128i* dst, __m128i cells, const __m128i* take) {
  const __m128i old = _mm_loadu_si128(dst);
  _mm_storeu_si128(dst, _mm_xor_si128(old, _mm_and_si128(_mm_xor_si128(old, cells),
                                                         _mm_load_si128(take))));
}

// Writes the first n (1 to 8) of the eight cells at out from the eight bytes at in, all of
// which must be readable, and leaves the others as they were. Short runs between cursor
// moves vary in length at random, and a loop over them mispredicts its exit nearly every time;
// this is one pass of blends instead, with the run's masks from a table.
[[gnu::always_inline]] inline void write_ascii_cells8(Cell* out, const std::uint8_t* in,
                                                      std::size_t n, std::uint32_t bits,
                                                      std::uint32_t upper) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i flags = _mm_set1_epi32(static_cast<int>(bits));
  const __m128i high = _mm_set1_epi32(static_cast<int>(upper));
  const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)), zero);
  const __m128i cps[2] = {_mm_or_si128(_mm_unpacklo_epi16(words, zero), flags),
                          _mm_or_si128(_mm_unpackhi_epi16(words, zero), flags)};
  auto* dst = reinterpret_cast<__m128i*>(out);
  const auto* take = reinterpret_cast<const __m128i*>(run_masks.words[n]);
  blend_cells(dst, _mm_unpacklo_epi32(cps[0], high), take);
  blend_cells(dst + 1, _mm_unpackhi_epi32(cps[0], high), take + 1);
  blend_cells(dst + 2, _mm_unpacklo_epi32(cps[1], high), take + 2);
  blend_cells(dst + 3, _mm_unpackhi_epi32(cps[1], high), take + 3);
}

// Copies the code points of the leading cells that are plain (below 0x80, no flags) and carry
// exactly `style` and `link` into out; returns how many it took (at most n).
std::size_t plain_cells_to_bytes(const Cell* in, std::size_t n, std::uint16_t style,
                                 std::uint16_t link, char* out);

// Whether all n cells carry `style` and `link`.
bool one_style(const Cell* in, std::size_t n, std::uint16_t style, std::uint16_t link);

// The length of the cells without their trailing run of all-zero cells (blank, default
// style, no link).
std::size_t used_length(const Cell* in, std::size_t n);

}  // namespace vexa::vt::detail
