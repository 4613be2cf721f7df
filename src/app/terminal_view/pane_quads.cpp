/*
 * Builds the vertices of plain coloured rectangles and unpacks colours into float channels.
 */
#include "app/terminal_view/pane_quads.h"

namespace vexa::app {

void push_rect(std::vector<render::ColorVertex>& out, float x, float y, float w, float h,
               render::Rgba color) {
  const render::ColorVertex tl{x, y, color}, tr{x + w, y, color}, bl{x, y + h, color},
      br{x + w, y + h, color};
  // Two triangles sharing the tr-bl diagonal, six vertices without indices.
  out.insert(out.end(), {tl, tr, bl, tr, bl, br});
}

render::Rgba rgba_of(std::uint32_t packed, float alpha) {
  // Alpha 0x80 scaled by 0.5 gives about 0.25; red, green and blue stay unscaled.
  return {static_cast<float>((packed >> 24) & 0xFF) / 255.0f,
          static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
          static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
          static_cast<float>(packed & 0xFF) / 255.0f * alpha};
}

}  // namespace vexa::app
