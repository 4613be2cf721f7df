// cell_runs: the loops that carry most of the output a terminal sees: finding a run of
// printable text, printing it into cells, and turning a row of plain cells back into bytes
// (after finding where its trailing blanks start) when it scrolls into the scrollback. They
// come in two versions with the same results: SSE2 (cell_runs_sse2.h) and one cell at a time
// (cell_runs_scalar.h). The build picks, by processor (VEXA_VT_SSE2); the engine calls
// whichever through the names below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vt/cell.h"
#include "vt/detail/cell_runs_scalar.h"
#if defined(VEXA_VT_SSE2)
#include "vt/detail/cell_runs_sse2.h"
#endif

namespace vexa::vt::detail {

#if defined(VEXA_VT_SSE2)
namespace kernels = sse2;
#else
namespace kernels = scalar;
#endif

using kernels::cell_records;
using kernels::one_style;
using kernels::plain_cells8;
using kernels::plain_cells_to_bytes;
using kernels::plain_runs64;
using kernels::printable_ascii_run;
using kernels::string_text_run;
using kernels::used_length;
using kernels::write_ascii_cells8;
using scalar::PlainRuns;

// Writes n cells: code point in[i] with the flags in `bits`, then `style` and `link`. Inline,
// since most runs are a few cells long.
inline void write_ascii_cells(Cell* out, const std::uint8_t* in, std::size_t n,
                              std::uint32_t bits, std::uint16_t style, std::uint16_t link) {
  const std::uint32_t upper = style | (static_cast<std::uint32_t>(link) << 16);
  if (n >= 16) kernels::write_ascii_sixteens(out, in, n, bits, upper);
  const std::size_t done = n & ~std::size_t{15};
  scalar::write_cells(out + done, in + done, n - done, bits, upper);
}

}  // namespace vexa::vt::detail
