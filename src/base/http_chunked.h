// The chunked transfer coding of HTTP/1.1 (RFC 9112 section 7.1), decoded as bytes arrive:
// hexadecimal chunk sizes, extensions skipped, trailer fields read and dropped. Each framing line
// is capped, and the trailer as a whole, so a peer cannot make the decoder hold more than a few
// KiB whatever it sends; chunk data is never copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vexa::base {

inline constexpr std::size_t kMaxChunkLine = 4096;

enum class ChunkedError : std::uint8_t {
  BadSize,  // a size line without hexadecimal digits, or past 64 bits
  BadLine,  // a line not ended by CR LF, or chunk data not followed by CR LF
  TooLong,  // a size or trailer line past kMaxChunkLine, or trailers past the head cap
};

class ChunkedDecoder {
 public:
  struct Step {
    std::size_t consumed = 0;  // bytes of the input used, data included
    std::string_view data;     // body bytes: a part of the input, possibly empty
  };

  // Uses the front of the input: either one piece of chunk data or framing bytes. It uses at
  // least one byte of a non-empty input until the body has ended; a line cut short is kept
  // (within the cap) and finished by the next call.
  [[nodiscard]] std::expected<Step, ChunkedError> next(std::string_view input);

  // The last chunk and the trailer have been read; nothing more belongs to the body.
  [[nodiscard]] bool finished() const { return state_ == State::Done; }

 private:
  enum class State : std::uint8_t { Size, Data, DataCr, DataLf, Trailer, Done };

  // Appends input up to and including the next LF to line_; the line (without CR LF) when complete.
  [[nodiscard]] std::expected<bool, ChunkedError> take_line(std::string_view input, std::size_t& consumed);
  [[nodiscard]] std::expected<void, ChunkedError> end_size_line();

  State state_ = State::Size;
  std::uint64_t remaining_ = 0;
  std::size_t trailer_bytes_ = 0;
  std::string line_;
};

}  // namespace vexa::base
