// cell_runs_sse2: the row loops in SSE2, x86-64's baseline, many bytes or cells at a time.
// cell_runs_scalar.h says what each one does; these give the same results to the byte.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "vt/cell.h"
#include "vt/detail/cell_runs_scalar.h"

namespace vexa::vt::detail::sse2 {

// Inline: runs between sequences are short, and a call costs as much as the scan.
inline std::size_t printable_ascii_run(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i high = _mm_set1_epi8(0x7F);
  while (i + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Signed compares: bytes from 0x80 up are negative and so fail the first test.
    __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmplt_epi8(v, high));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ok));
    if (mask != 0xFFFF) return i + static_cast<std::size_t>(__builtin_ctz(~mask));
    i += 16;
  }
  while (i < n && p[i] >= 0x20 && p[i] < 0x7F) ++i;
  return i;
}

inline std::size_t string_text_run(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  const __m128i space = _mm_set1_epi8(0x20);
  while (i + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Unsigned: a byte is at least 0x20 when the larger of it and 0x20 is itself.
    __m128i ok = _mm_cmpeq_epi8(_mm_max_epu8(v, space), v);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ok));
    if (mask != 0xFFFF) return i + static_cast<std::size_t>(__builtin_ctz(~mask));
    i += 16;
  }
  while (i < n && p[i] >= 0x20) ++i;
  return i;
}

void write_ascii_sixteens(Cell* out, const std::uint8_t* in, std::size_t n, std::uint32_t bits,
                          std::uint32_t upper);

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

// Short runs between cursor moves vary in length at random, and a loop over them mispredicts
// its exit nearly every time; this is one pass of blends instead, with the run's masks from a
// table.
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

// A run of text between colour changes is a step of this rather than a loop that mispredicts
// its exit.
[[gnu::always_inline]] inline std::size_t plain_cells8(const Cell* in, std::uint32_t upper,
                                                       char* out) {
  const __m128i mask = _mm_set_epi32(-1, static_cast<int>(0xFFFFFF80u), -1,
                                     static_cast<int>(0xFFFFFF80u));
  const __m128i want = _mm_set_epi32(static_cast<int>(upper), 0, static_cast<int>(upper), 0);
  const auto* src = reinterpret_cast<const __m128i*>(in);
  const __m128i v[4] = {_mm_loadu_si128(src), _mm_loadu_si128(src + 1),
                        _mm_loadu_si128(src + 2), _mm_loadu_si128(src + 3)};
  const __m128i ok = _mm_packs_epi16(
      _mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(v[0], mask), want),
                      _mm_cmpeq_epi32(_mm_and_si128(v[1], mask), want)),
      _mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(v[2], mask), want),
                      _mm_cmpeq_epi32(_mm_and_si128(v[3], mask), want)));
  // Two bits a cell, both set when it matches.
  const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(ok)) | 0x10000u;
  const __m128i a = _mm_unpacklo_epi64(_mm_shuffle_epi32(v[0], 0x08), _mm_shuffle_epi32(v[1], 0x08));
  const __m128i b = _mm_unpacklo_epi64(_mm_shuffle_epi32(v[2], 0x08), _mm_shuffle_epi32(v[3], 0x08));
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  return static_cast<std::size_t>(__builtin_ctz(~bits)) / 2;
}

std::size_t plain_cells_to_bytes(const Cell* in, std::size_t n, std::uint16_t style,
                                 std::uint16_t link, char* out);
bool one_style(const Cell* in, std::size_t n, std::uint16_t style, std::uint16_t link);
scalar::PlainRuns plain_runs64(const Cell* in, std::size_t n, std::uint32_t prev, char* out);
std::size_t used_length(const Cell* in, std::size_t n);
char* cell_records(const Cell* cells, std::size_t n, char* p);

}  // namespace vexa::vt::detail::sse2
