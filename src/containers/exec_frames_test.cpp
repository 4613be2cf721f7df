// Multiplexed command output: both streams split alike whole and at every offset, a frame of
// length zero, and garbage headers refused.
#include "containers/exec_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::containers {
namespace {

// Builds multiplexed byte streams by hand and checks what FrameDecoder makes of them. frame writes
// the wire bytes; split drives one decoder over the parts in order and gathers each stream's text.
// The last test calls the decoder directly, with a frame that announces far more than it sends.
std::string frame(char stream, std::string_view payload) {
  std::string out{stream, 0, 0, 0};
  const auto n = static_cast<std::uint32_t>(payload.size());
  // Each cast keeps the low byte of the shift, so a length of 300 (0x12C) is written as 0, 0, 1,
  // 44.
  out += static_cast<char>(n >> 24);
  out += static_cast<char>(n >> 16);
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(n);
  return out + std::string(payload);
}

struct Split {
  std::string out, err;
  bool garbage = false;
  bool clean_end = false;
};

// Only the decoder's own state carries over from part to part. Garbage ends the run at once, with
// clean_end still false.
Split split(const std::vector<std::string_view>& parts) {
  Split result;
  FrameDecoder decoder;
  for (std::string_view part : parts) {
    while (!part.empty()) {
      const auto step = decoder.next(part);
      if (!step) {
        result.garbage = true;
        return result;
      }
      EXPECT_GT(step->consumed, 0u);
      (step->stream == FrameStream::Stdout ? result.out : result.err).append(step->data);
      part.remove_prefix(step->consumed);
    }
  }
  result.clean_end = decoder.between_frames();
  return result;
}

TEST(FrameDecoderTest, BothStreamsAtEverySplit) {
  // The 300-byte payload needs two of the length bytes, and stream 0 must land in the output.
  const std::string wire = frame(1, "hello ") + frame(2, "oops") + frame(1, "") + frame(0, "world") +
                           frame(2, std::string(300, 'e'));
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    SCOPED_TRACE(cut);
    const auto result = split({std::string_view(wire).substr(0, cut), std::string_view(wire).substr(cut)});
    EXPECT_FALSE(result.garbage);
    EXPECT_EQ(result.out, "hello world");
    EXPECT_EQ(result.err, "oops" + std::string(300, 'e'));
    EXPECT_TRUE(result.clean_end);
  }
}

TEST(FrameDecoderTest, CutShortIsNotACleanEnd) {
  const std::string wire = frame(1, "hello");
  EXPECT_FALSE(split({std::string_view(wire).substr(0, 3)}).clean_end);
  // Ten bytes are the header and "he", so three payload bytes are still owed.
  EXPECT_FALSE(split({std::string_view(wire).substr(0, 10)}).clean_end);
}

TEST(FrameDecoderTest, GarbageHeaders) {
  // Refused for stream 3, a non-zero third byte, and 'H' (72) read as a stream.
  for (const std::string& wire : {std::string("\x03\0\0\0\0\0\0\x01x", 9), std::string("\x01\0\x01\0\0\0\0\x01x", 9),
                                  std::string("HTTP/1.1 500 Internal Server Error\r\n")}) {
    SCOPED_TRACE(wire);
    EXPECT_TRUE(split({wire}).garbage);
  }
}

TEST(FrameDecoderTest, LongestFrameCostsNothing) {
  FrameDecoder decoder;
  const std::string header("\x01\0\0\0\xff\xff\xff\xff", 8);
  EXPECT_EQ(decoder.next(header)->consumed, 8u);
  const std::string block(1 << 16, 'x');
  // The data is a view of block; 4294901759 of the announced 4294967295 bytes remain.
  EXPECT_EQ(decoder.next(block)->data.size(), block.size());
  EXPECT_FALSE(decoder.between_frames());
}

}  // namespace
}  // namespace vexa::containers
