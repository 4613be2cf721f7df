// kitty_graphics_image: the kitty graphics records its readers get: images with their frames,
// placements as the renderer draws them, the limits, and the host's PNG decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexa::vt {

struct KittyGraphicsLimits {
  // Either side of an image or frame, in pixels.
  std::uint32_t max_dimension = 10000;
  // Pixel storage of all images and frames of one terminal.
  std::uint64_t quota_bytes = 320ull << 20;
};

struct RgbaPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// The PNG decoder the host provides; none when the data is not a PNG it can read. The
// engine calls it only after the PNG header passed the dimension and quota checks, and
// checks that the pixels it returns match that header.
using PngDecoder = std::optional<RgbaPixels> (*)(std::span<const std::uint8_t> png);

// Installed once for the process, before terminals decode images.
void install_png_decoder(PngDecoder decoder);

struct KittyFrame {
  std::vector<std::uint8_t> rgba;
  std::int32_t gap_ms = 0;  // time shown before the next frame; <= 0 is skipped over
};

struct KittyImage {
  enum class Animation : std::uint8_t { stopped, loading, running };

  std::uint32_t id = 0;
  std::uint32_t number = 0;  // I, when the program asked for an id by number
  // Neither i nor I was given: the program cannot name the image, so it has no placement
  // ids and gets no replies.
  bool anonymous = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<KittyFrame> frames;  // frames[0] is the root frame
  std::uint32_t current = 0;
  Animation animation = Animation::stopped;
  // Times the animation goes back to the first frame (v - 1), -1 without end; and how many
  // of those are left in the current run.
  std::int64_t loops = -1;
  std::int64_t loops_left = -1;
  std::optional<std::int64_t> frame_shown_ms;  // when the current frame came up
  std::uint64_t generation = 1;  // changes whenever the shown pixels change
  std::uint64_t order = 0;       // age, for quota eviction

  const std::vector<std::uint8_t>& pixels() const { return frames[current].rgba; }
  std::uint64_t bytes() const;
};

// A placement as the renderer draws it, in viewport cells and pixels.
struct KittyPlacementView {
  std::uint64_t image_generation = 0;
  std::uint32_t image_id = 0;
  std::int32_t z = 0;
  std::int32_t col = 0;
  std::int32_t row = 0;
  std::uint32_t offset_x = 0;
  std::uint32_t offset_y = 0;
  std::uint32_t width = 0;  // shown size in pixels
  std::uint32_t height = 0;
  std::uint32_t source_x = 0;
  std::uint32_t source_y = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint8_t layer = 2;  // 0 below cell backgrounds, 1 below text, 2 above text

  friend bool operator==(const KittyPlacementView&, const KittyPlacementView&) = default;
};

}  // namespace vexa::vt
