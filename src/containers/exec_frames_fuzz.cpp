// Fuzz target for the frame decoder: the first byte picks a cut. Properties: every step of a
// non-empty input uses at least one byte and no more than it was given, payload views lie inside
// the input, and the streams come out the same whole and cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "containers/exec_frames.h"

namespace {

using namespace vexa::containers;

struct Split {
  std::string out, err;
  bool garbage = false;
  bool clean = false;
};

Split split(std::string_view first, std::string_view second) {
  Split result;
  FrameDecoder decoder;
  for (std::string_view part : {first, second}) {
    while (!part.empty()) {
      const auto step = decoder.next(part);
      if (!step) {
        result.garbage = true;
        return result;
      }
      if (step->consumed == 0 || step->consumed > part.size() || step->data.size() > step->consumed) std::abort();
      if (!step->data.empty() && step->data.data() != part.data()) std::abort();
      (step->stream == FrameStream::Stdout ? result.out : result.err).append(step->data);
      part.remove_prefix(step->consumed);
    }
  }
  result.clean = decoder.between_frames();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = data[0] % (input.size() + 1);
  const Split whole = split(input, {});
  const Split cut_in_two = split(input.substr(0, cut), input.substr(cut));
  if (whole.garbage != cut_in_two.garbage) std::abort();
  if (!whole.garbage && (whole.out != cut_in_two.out || whole.err != cut_in_two.err || whole.clean != cut_in_two.clean)) {
    std::abort();
  }
  return 0;
}
