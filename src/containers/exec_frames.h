// The multiplexed stream of a command run without a terminal, and of the logs of a container
// without one: frames of an 8-byte header (the stream byte, three zero bytes, the payload's
// length as a big-endian 32-bit number) and the payload. Decoded as bytes arrive; payloads are
// never copied or gathered, so a frame of any length costs no memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

namespace vexa::containers {

enum class FrameStream : std::uint8_t { Stdout, Stderr };

// A header whose stream byte is not 0, 1 or 2, or whose padding is not zero: not this protocol.
struct FrameGarbage {};

class FrameDecoder {
 public:
  struct Step {
    std::size_t consumed = 0;
    FrameStream stream = FrameStream::Stdout;
    std::string_view data;  // payload bytes: a part of the input, possibly empty
  };

  // Uses the front of the input: header bytes or one piece of payload. A non-empty input always
  // has at least one byte used.
  [[nodiscard]] std::expected<Step, FrameGarbage> next(std::string_view input);

  // No frame is partly read: the stream may end here.
  [[nodiscard]] bool between_frames() const { return header_used_ == 0 && remaining_ == 0; }

 private:
  std::array<unsigned char, 8> header_{};
  std::size_t header_used_ = 0;
  std::uint32_t remaining_ = 0;
  FrameStream stream_ = FrameStream::Stdout;
};

}  // namespace vexa::containers
