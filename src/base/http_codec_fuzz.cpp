// Fuzz target for the HTTP codec: a response head, then a chunked body. The first byte picks
// where the input is cut in two. Properties: the head parser's views stay inside the head; the
// decoder never stalls on input it has not finished with, never gives more body than it was
// given, and decodes the same body whole and cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/http_chunked.h"
#include "base/http_head.h"

namespace {

using namespace vexa::base;

void check_inside(std::string_view outer, std::string_view inner) {
  if (inner.empty()) return;
  if (inner.data() < outer.data() || inner.data() + inner.size() > outer.data() + outer.size()) std::abort();
}

struct Decoded {
  std::string body;
  bool failed = false;
  bool finished = false;
};

Decoded decode(std::string_view first, std::string_view second) {
  Decoded out;
  ChunkedDecoder decoder;
  for (std::string_view part : {first, second}) {
    while (!part.empty() && !decoder.finished()) {
      const auto step = decoder.next(part);
      if (!step) {
        out.failed = true;
        return out;
      }
      if (step->consumed == 0 || step->consumed > part.size() || step->data.size() > step->consumed) std::abort();
      check_inside(part, step->data);
      out.body.append(step->data);
      part.remove_prefix(step->consumed);
    }
  }
  out.finished = decoder.finished();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view body = input;
  if (const auto end = find_http_head_end(input)) {
    const std::string_view head = input.substr(0, *end + kHttpHeadEnd.size());
    if (const auto parsed = parse_http_response_head(head)) {
      check_inside(head, parsed->version);
      check_inside(head, parsed->reason);
      for (const auto& header : parsed->headers) {
        check_inside(head, header.name);
        check_inside(head, header.value);
      }
      (void)http_content_length(parsed->headers);
    }
    body = input.substr(head.size());
  }
  const Decoded whole = decode(body, {});
  if (whole.body.size() > body.size()) std::abort();
  const std::size_t cut = data[0] % (body.size() + 1);
  const Decoded split = decode(body.substr(0, cut), body.substr(cut));
  if (whole.failed != split.failed) std::abort();
  if (!whole.failed && (whole.body != split.body || whole.finished != split.finished)) std::abort();
  return 0;
}
