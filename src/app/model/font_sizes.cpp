/*
 * Derives both text sizes and their cells from the renderer's size rule and the palette.
 */
#include "app/model/font_sizes.h"

#include "render/font_metrics.h"

namespace vexa::app {

FontSizes font_sizes(render::Renderer& renderer, const render::UiPalette& palette) {
  const render::FontSizeRule rule = renderer.font_size_rule();
  FontSizes fonts;
  fonts.terminal_px = render::clamp_font_size(rule, palette.font_size, palette.terminal_text_scale);
  fonts.terminal_cell = render::apply_line_height(renderer.cell_metrics(fonts.terminal_px),
                                                  palette.terminal_line_height);
  // Starts from a fixed 12, not the palette's font size, and multiplies by the scale after the
  // clamp; the terminal's scale goes into the clamp.
  fonts.interface_px = render::clamp_font_size(rule, 12.0f, 1.0f) * palette.ui_text_scale;
  fonts.interface_cell =
      render::apply_line_height(renderer.cell_metrics(fonts.interface_px), palette.ui_line_height);
  return fonts;
}

std::pair<float, render::CellMetrics> interface_text(const FontSizes& fonts, bool plain) {
  render::CellMetrics cell = fonts.interface_cell;
  // A sixth is added twice, so a height of 18 becomes 24.
  if (!plain) cell.height += 2 * (cell.height / 6);
  return {fonts.interface_px, cell};
}

}  // namespace vexa::app
