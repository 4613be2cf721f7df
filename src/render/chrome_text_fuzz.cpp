// Outside text through the shaper, every fit and the flow: no control or markup character
// reaches a cell, every cell is one or two columns, no fitted line is wider than asked, and no
// flowed line is wider than its width unless it is a lone cluster; broken anywhere, the lines
// hold every cluster of the text once, in order.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/chrome_fit.h"
#include "render/chrome_text.h"
#include "render/flow_layout.h"
#include "render/ui_palette.h"
#include "unicode/graphemes.h"
#include "unicode/utf8.h"
#include "unicode/width.h"

namespace {

using namespace vexa::render;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_fit(const ChromeText& fitted, std::uint16_t width) {
  check(cells_width(fitted) <= width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ChromeTextShaper shaper(build_ui_palette(AppearanceSettings::defaults(true), true));
  if (size < 2) return 0;
  const std::uint16_t width = static_cast<std::uint16_t>(data[0] % 64);
  const std::uint16_t offset = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const ChromeText cells = shape_chrome_str(shaper, text);
  for (const ChromeCell& cell : cells) {
    check(cell.width == 1 || cell.width == 2);
    check(!cell.text.empty());
    const std::string_view bytes = cell.text.as_bytes();
    for (std::size_t pos = 0; pos < bytes.size();) {
      const vexa::unicode::Decoded d = vexa::unicode::decode_utf8(bytes, pos);
      check(d.cp >= 0x20 && !(d.cp >= 0x7F && d.cp <= 0x9F) && !(d.cp >= 0xE000 && d.cp <= 0xE005));
      pos += d.length > 0 ? d.length : 1;
    }
  }
  check_fit(ellipsize_chrome_cells(cells, width), width);
  check_fit(ellipsize_chrome_cells_front(cells, width), width);
  check_fit(ellipsize_chrome_cells_dots(cells, width), width);
  check_fit(ellipsize_chrome_cells_front_dots(cells, width), width);
  check_fit(window_chrome_cells(cells, offset, width), width);

  const std::uint16_t w = std::max<std::uint16_t>(width, 1);
  for (const bool anywhere : {false, true}) {
    std::string joined;
    for (const FlowLine& line : flow_layout(text, width, anywhere, anywhere)) {
      std::size_t columns = 0, clusters = 0;
      for (const vexa::unicode::Grapheme g : vexa::unicode::Graphemes(line.text)) {
        columns += static_cast<std::size_t>(std::max(vexa::unicode::cluster_width(g.text), 0));
        ++clusters;
      }
      check(columns <= w || clusters == 1);
      joined += line.text;
    }
    if (anywhere) {
      std::string expected;
      for (const FlowLine& line : flow_layout(text, 0xFFFF, true, true)) expected += line.text;
      check(joined == expected);
    }
  }
  return 0;
}
