// frame_lender: memory that whatever shows the frames lends the software backend to draw them
// into, so that a frame is not kept twice: the X server's shared image is drawn into in place.
// The lender decides when its memory may be written; it is asked before every frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vexa::render_software {

struct FrameLoan {
  std::span<std::uint32_t> pixels;  // width * height words, rows top to bottom, no padding
  // Names the memory (never 0): a loan of the serial drawn into last still holds that frame,
  // one of another serial holds nothing to keep.
  std::uint64_t serial = 0;
};

class FrameLender {
 public:
  // Memory for a frame of that size that may be written now and stays valid until the next
  // call (or the lender's end); none leaves the backend to draw into its own. One backend per
  // lender.
  virtual std::optional<FrameLoan> lend(std::uint32_t width, std::uint32_t height) = 0;

 protected:
  ~FrameLender() = default;
};

}  // namespace vexa::render_software
