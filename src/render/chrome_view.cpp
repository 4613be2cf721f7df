#include "render/chrome_view.h"

#include "render/builtin_glyphs.h"
#include "render/chrome_icons.h"
#include "render/overlay_slots.h"

namespace vexa::render {
namespace {

std::vector<ColorVertex> vertices_of(std::span<const OverlayShape> shapes) {
  std::vector<ColorVertex> out;
  out.reserve(shapes.size() * 6);
  for (const OverlayShape& s : shapes) push_rect(out, s.rect, s.color);
  return out;
}

Rgba unpack(std::uint32_t rrggbbaa) {
  const auto channel = [&](int shift) {
    return static_cast<float>((rrggbbaa >> shift) & 0xFF) / 255.0f;
  };
  return {channel(24), channel(16), channel(8), channel(0)};
}

// The new-tab plus, each tab's close cross and the window buttons.
std::vector<ChromeIcon> bar_icons(const TabBarLayout& layout, const DockTabSource& tabs,
                                  const UiPalette& palette) {
  std::vector<ChromeIcon> icons;
  for (const TabBarTab& t : layout.tabs) {
    if (!t.close) continue;
    const bool active = t.slot == tabs.active_index();
    icons.push_back({*t.close, active ? palette.text.color.rgba : palette.text_muted.color.rgba,
                     ChromeIconKind::Cross});
  }
  if (layout.new_tab) icons.push_back({*layout.new_tab, palette.text.color.rgba, ChromeIconKind::Plus});
  constexpr ChromeIconKind kCaptions[kCaptionButtons] = {
      ChromeIconKind::Minimize, ChromeIconKind::Maximize, ChromeIconKind::Close};
  for (std::size_t i = 0; i < kCaptionButtons; ++i) {
    if (layout.captions[i]) icons.push_back({*layout.captions[i], palette.text.color.rgba, kCaptions[i]});
  }
  return icons;
}

}  // namespace

ChromeView::ChromeView(RenderBackend& backend, const UiPalette& palette)
    : labels_(ChromeTextShaper(palette)),
      text_(backend),
      base_(backend.create_vertex_batch("vexa-chrome-base")),
      top_(backend.create_vertex_batch("vexa-chrome-top")) {}

std::size_t ChromeView::draw(RenderBackend& backend, const UiPalette& palette,
                             const DockTabSource& tabs, const ChromeViewInput& input) {
  const std::size_t shaped = shape_chrome_label(labels_, tabs);
  TabStripDrawing drawing =
      draw_tab_strip(input.layout, tabs, labels_.shaped, palette, input.scale, input.sweep);
  const TabBarLayout& l = input.layout;
  const GridLayout grid{sat_add(l.rect.x, l.inset),
                        sat_add(l.rect.y, l.text_top),
                        l.rect.width,
                        l.cell_height,
                        l.cell_width,
                        l.cell_height,
                        0, 0, 0, 0,
                        static_cast<float>(input.metrics.baseline + input.metrics.descent),
                        l.columns,
                        1};
  layout_ = l;
  if (uploaded_ && drawing == drawn_ && grid == grid_) return shaped;
  const TextLayer& layer = text_.text_layer();
  backend.clear_text_layer(layer.id());
  backend.resize_text_layer(layer.id(), 1);
  std::vector<TextCell> cells;
  cells.reserve(drawing.cells.size());
  for (const OverlayCell& cell : drawing.cells) {
    cells.push_back({cell.text, {CellColorKind::direct, 0, cell.color}, 0, cell.column, cell.width,
                     cell.style});
  }
  GridLayout placement = grid;
  placement.x = 0;
  placement.y = 0;
  backend.set_text_row(layer.id(), 0, cells, {palette_, placement, input.metrics, input.font_px});
  // Box-drawing and Powerline cells are drawn as shapes fitted to the cell, as in the panes.
  std::vector<ColorVertex>& glyphs = text_.builtin_vertices();
  glyphs.clear();
  const float cw = static_cast<float>(l.cell_width);
  for (const TextCell& cell : cells) {
    update_cell_builtin_glyph(glyphs, cell, static_cast<float>(cell.column) * cw, 0.0f, cw,
                              static_cast<float>(l.cell_height), unpack(cell.color.direct), {});
  }
  text_.builtin_batch().upload(backend, glyphs);
  base_.upload(backend, vertices_of(drawing.base));
  std::vector<ColorVertex> top = vertices_of(drawing.top);
  const std::vector<ColorVertex> icons =
      chrome_icon_vertices(bar_icons(l, tabs, palette), false, l.cell_width);
  top.insert(top.end(), icons.begin(), icons.end());
  top_.upload(backend, top);
  drawn_ = std::move(drawing);
  grid_ = grid;
  uploaded_ = true;
  return shaped;
}

void ChromeView::push_to(Scene& scene) const {
  if (!uploaded_ || layout_.band == 0) return;
  const Clip clip = layout_.rect;
  scene.push_vertices(PlaneList::ViewBase, clip, 0, base_);
  const uint32_t origin = scene.push_transform(
      {static_cast<float>(grid_.x), static_cast<float>(grid_.y), 1, 1, 1});
  GridLayout placement = grid_;
  placement.x = 0;
  placement.y = 0;
  scene.push_vertices(PlaneList::ViewText, clip, origin, text_.builtin_batch());
  scene.push(PlaneList::ViewText, TextDraw{clip, origin, text_.text_layer().id(), placement});
  scene.push_vertices(PlaneList::ViewTop, clip, 0, top_);
}

}  // namespace vexa::render
