/*
 * Converts rows of overlay cells into one text layer and one batch of built-in glyph vertices. The
 * converted cells of a row feed both, so text and shapes agree on column and colour.
 */
#include "render/chrome_text_rows.h"

#include "render/builtin_glyphs.h"

namespace vexa::render {
namespace {

// Red is the top byte and alpha the lowest: 0xFF000080 gives {1, 0, 0, 0.502}.
Rgba unpack(std::uint32_t rrggbbaa) {
  const auto channel = [&](int shift) {
    return static_cast<float>((rrggbbaa >> shift) & 0xFF) / 255.0f;
  };
  return {channel(24), channel(16), channel(8), channel(0)};
}

}  // namespace

void upload_chrome_rows(RenderBackend& backend, UiTextBatches& text,
                        std::span<const std::vector<OverlayCell>> rows, const TextRowSpec& spec) {
  const TextLayer& layer = text.text_layer();
  backend.clear_text_layer(layer.id());
  backend.resize_text_layer(layer.id(), rows.size());
  std::vector<ColorVertex>& glyphs = text.builtin_vertices();
  // The vector may still hold vertices of an earlier call, which would be uploaded again with the
  // new ones.
  glyphs.clear();
  const GridLayout& grid = spec.placement;
  const auto cw = static_cast<float>(grid.cell_width);
  const auto ch = static_cast<float>(grid.cell_height);
  std::vector<TextCell> cells;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].empty()) continue;
    cells.clear();
    cells.reserve(rows[y].size());
    for (const OverlayCell& cell : rows[y]) {
      cells.push_back({cell.text,
                       {CellColorKind::direct, 0, cell.color},
                       static_cast<std::uint16_t>(y),
                       cell.column,
                       cell.width,
                       cell.style});
    }
    backend.set_text_row(layer.id(), y, cells, spec);
    // Shapes are placed relative to the grid, without grid.x and grid.y: with a left padding of 4
    // and cells 10 wide, column 3 starts at 34.
    const float top = static_cast<float>(grid.pad_top) + static_cast<float>(y) * ch;
    for (const TextCell& cell : cells) {
      const float left = static_cast<float>(grid.pad_left) + static_cast<float>(cell.column) * cw;
      update_cell_builtin_glyph(glyphs, cell, left, top, cw, ch, unpack(cell.color.direct), {});
    }
  }
  text.builtin_batch().upload(backend, glyphs);
}

}  // namespace vexa::render
