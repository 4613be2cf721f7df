// span_blend: the hot loops of the canvas, one pixel row at a time. Pixels are u32 words whose
// top byte is alpha; the three colour bytes are treated alike, so the loops hold for the frame's
// order (pixel_format.h) as long as colours and sources come in it too. Every blend divides by
// 255 with exact rounding (div255), so the scalar, 128-bit and 256-bit versions give the same
// bytes; the fastest one the processor and the operating system support is chosen once per
// process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vexa::render_software {

// v / 255 rounded to nearest, for 0 <= v <= 255 * 255.
constexpr std::uint32_t div255(std::uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

enum class SpanLevel : std::uint8_t { scalar = 0, sse = 1, avx2 = 2 };

// True when this build and this machine can run the level (AVX2 needs the processor's flag and
// the operating system saving the 256-bit registers).
bool span_level_supported(SpanLevel level);
// The level in use: the best supported one unless set_span_level chose another.
SpanLevel span_level();
// For tests and benchmarks; refuses an unsupported level and keeps the current one.
bool set_span_level(SpanLevel level);

// Stores colour in every pixel.
void fill_span(std::uint32_t* row, std::size_t count, std::uint32_t colour);
// d = div255(c * alpha + d * (255 - alpha)) for all four bytes; colour has A = 255.
void blend_solid_span(std::uint32_t* row, std::size_t count, std::uint32_t colour,
                      std::uint8_t alpha);
// As the solid blend with each pixel's coverage byte as alpha; min(count, coverage) pixels.
void blend_coverage_span(std::uint32_t* row, std::size_t count, std::uint32_t colour,
                         std::span<const std::uint8_t> coverage);
// Each colour byte through its own coverage byte (three per pixel, in the same byte order); A
// untouched.
void blend_subpixel_span(std::uint32_t* row, std::size_t count, std::uint32_t colour,
                         std::span<const std::uint8_t> coverage);
// Premultiplied source-over (source bytes in the pixels' order) with a global opacity byte; A
// untouched.
void blend_rgba_span(std::uint32_t* row, std::size_t count, std::span<const std::uint8_t> source,
                     std::uint8_t opacity);

namespace detail {

// One version of every span loop; counts are exact here (the public wrappers clamp them).
struct SpanKernels {
  void (*fill)(std::uint32_t* row, std::size_t n, std::uint32_t colour);
  void (*solid)(std::uint32_t* row, std::size_t n, std::uint32_t colour, std::uint32_t alpha);
  void (*coverage)(std::uint32_t* row, std::size_t n, std::uint32_t colour,
                   const std::uint8_t* coverage);
  void (*subpixel)(std::uint32_t* row, std::size_t n, std::uint32_t colour,
                   const std::uint8_t* coverage);
  void (*rgba)(std::uint32_t* row, std::size_t n, const std::uint8_t* source,
               std::uint32_t opacity);
};

// The version in use, for loops that call a kernel many times (counts not clamped).
const SpanKernels& active_kernels();

extern const SpanKernels kScalarKernels;
#if defined(VEXA_X86_SPANS)
extern const SpanKernels kSseKernels;
extern const SpanKernels kAvx2Kernels;
#endif

// The scalar formulas, also used for the tails of the vector loops.
inline std::uint32_t blend_channel(std::uint32_t c, std::uint32_t d, std::uint32_t m) {
  return div255(c * m + d * (255 - m));
}
inline std::uint32_t blend_pixel(std::uint32_t colour, std::uint32_t d, std::uint32_t m) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= blend_channel((colour >> shift) & 0xFF, (d >> shift) & 0xFF, m) << shift;
  }
  return out;
}
inline std::uint32_t blend_subpixel_pixel(std::uint32_t colour, std::uint32_t d,
                                          const std::uint8_t* m) {
  std::uint32_t out = d & 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    out |= blend_channel((colour >> (8 * k)) & 0xFF, (d >> (8 * k)) & 0xFF, m[k]) << (8 * k);
  }
  return out;
}
inline std::uint32_t blend_rgba_pixel(const std::uint8_t* s, std::uint32_t d, std::uint32_t o) {
  const std::uint32_t e = div255(std::uint32_t{s[3]} * o);
  if (e == 0) return d;
  std::uint32_t out = d & 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t v = div255(std::uint32_t{s[k]} * o) + div255(((d >> (8 * k)) & 0xFF) * (255 - e));
    out |= (v > 255 ? 255 : v) << (8 * k);
  }
  return out;
}

}  // namespace detail
}  // namespace vexa::render_software
