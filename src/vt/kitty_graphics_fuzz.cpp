// Fuzz target for the APC and OSC paths of a Terminal with kitty graphics on (a libpng
// decoder installed). The input is split at NUL bytes: a piece starting with 'G' goes in
// as an APC, one starting with ']' as an OSC, a short one starting with 0x01 as a viewport
// or animation step, anything else as raw output. After each piece the image store must
// stay within its quota, the cursor on the page, and every view inside its image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vt/kitty_graphics_terminal.h"
#include "vt/terminal.h"
#include "vt/testing/libpng_codec.h"

namespace {

using namespace vexa::vt;

void check(bool ok) {
  if (!ok) std::abort();
}

// Appended one by one: GCC 12 warns falsely (-Wrestrict, PR 105329) of a short literal put in
// front of a string temporary.
void feed_wrapped(Terminal& term, std::string_view head, std::string_view body,
                  std::string_view tail) {
  std::string bytes;
  bytes.reserve(head.size() + body.size() + tail.size());
  bytes.append(head).append(body).append(tail);
  term.feed(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  install_png_decoder(&testing::decode_png);
  Terminal term(ColCount(40), RowCount(12));
  term.resize(ColCount(40), RowCount(12), 9, 18);
  term.set_scrollback_limit(50);
  term.set_writer([](std::string_view) {});
  TerminalGraphics graphics(term, {.max_dimension = 2000, .quota_bytes = 16 << 20});
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::int64_t now = 0;
  while (!in.empty()) {
    auto nul = in.find('\0');
    std::string_view piece = in.substr(0, nul);
    in = nul == std::string_view::npos ? std::string_view{} : in.substr(nul + 1);
    if (piece.empty()) continue;
    if (piece[0] == 'G') {
      feed_wrapped(term, "\x1b_", piece, "\x1b\\");
    } else if (piece[0] == ']') {
      feed_wrapped(term, "\x1b", piece, "\x07");
    } else if (piece[0] == '\x01' && piece.size() >= 3) {
      auto a = static_cast<unsigned char>(piece[1]);
      switch (static_cast<unsigned char>(piece[2]) % 3) {
        case 0: term.scroll_viewport_rows(static_cast<std::int8_t>(a)); break;
        case 1: now += a * 10; graphics.store().advance_animations(now); break;
        default:
          term.resize(ColCount(static_cast<std::uint16_t>(a % 60 + 1)), RowCount(12), a % 30, 18);
          break;
      }
    } else {
      term.feed(piece);
    }
    const KittyGraphics& store = graphics.store();
    check(store.bytes_used() <= store.limits().quota_bytes);
    check(term.cursor_row() < term.rows());
    for (const auto& v : graphics.viewport_views()) {
      const KittyImage* img = store.image(v.image_id);
      check(img != nullptr);
      check(std::uint64_t{v.source_x} + v.source_width <= img->width);
      check(std::uint64_t{v.source_y} + v.source_height <= img->height);
      check(img->pixels().size() == std::uint64_t{img->width} * img->height * 4);
    }
  }
  return 0;
}
