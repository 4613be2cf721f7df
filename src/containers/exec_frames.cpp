// Splitting multiplexed command output into its two streams.
#include "containers/exec_frames.h"

#include <algorithm>

namespace vexa::containers {

std::expected<FrameDecoder::Step, FrameGarbage> FrameDecoder::next(std::string_view input) {
  if (input.empty()) return Step{};
  if (remaining_ > 0) {
    const std::size_t take = std::min<std::size_t>(remaining_, input.size());
    remaining_ -= static_cast<std::uint32_t>(take);
    return Step{take, stream_, input.substr(0, take)};
  }
  const std::size_t take = std::min(header_.size() - header_used_, input.size());
  std::copy_n(input.data(), take, header_.data() + header_used_);
  header_used_ += take;
  if (header_used_ < header_.size()) return Step{take, stream_, {}};
  header_used_ = 0;
  // Stream 0 is what the service calls standard input; it writes it with the output.
  if (header_[0] > 2 || header_[1] != 0 || header_[2] != 0 || header_[3] != 0) return std::unexpected(FrameGarbage{});
  stream_ = header_[0] == 2 ? FrameStream::Stderr : FrameStream::Stdout;
  remaining_ = static_cast<std::uint32_t>(header_[4]) << 24 | static_cast<std::uint32_t>(header_[5]) << 16 |
               static_cast<std::uint32_t>(header_[6]) << 8 | header_[7];
  return Step{take, stream_, {}};
}

}  // namespace vexa::containers
