// Snapshot pixels: GDK's premultiplied BGRA bytes (cairo's ARGB32 on little-endian machines)
// turned into straight RGBA, scaled to the size asked for, on a worker thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vexa::host::browser {

// Straight RGBA of the premultiplied BGRA source, resampled by nearest pixel to width x height.
std::vector<std::uint8_t> straight_rgba(std::span<const std::uint8_t> bgra, std::uint32_t source_width,
                                        std::uint32_t source_height, std::uint32_t width,
                                        std::uint32_t height);

// The largest size of the source's shape within the limits (never larger than the source).
struct FitSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
FitSize fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t max_width,
                   std::uint32_t max_height);

}  // namespace vexa::host::browser
