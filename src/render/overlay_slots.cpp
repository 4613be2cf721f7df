#include "render/overlay_slots.h"

#include <algorithm>

#include "render/overlay_math.h"
#include "render/pixel_math.h"

namespace vexa::render {
namespace {

GridLayout at_origin(GridLayout grid) {
  grid.x = 0;
  grid.y = 0;
  return grid;
}

}  // namespace

void push_rect(std::vector<ColorVertex>& out, const PixelRect& r, Rgba c) {
  if (r.width == 0 || r.height == 0) return;
  const float x0 = static_cast<float>(r.x);
  const float y0 = static_cast<float>(r.y);
  const float x1 = static_cast<float>(sat_add(r.x, r.width));
  const float y1 = static_cast<float>(sat_add(r.y, r.height));
  out.insert(out.end(), {{x0, y0, c}, {x1, y0, c}, {x0, y1, c}, {x1, y0, c}, {x1, y1, c},
                         {x0, y1, c}});
}

OverlaySlot::OverlaySlot(RenderBackend& backend)
    : text_(backend),
      surface_(backend.create_vertex_batch("vexa-overlay-surface")),
      edges_(backend.create_vertex_batch("vexa-overlay-edge")),
      fills_(backend.create_vertex_batch("vexa-overlay-fills")) {}

bool OverlaySlot::draw(RenderBackend& backend, const UiPalette& palette,
                       const std::optional<OverlayContent>& content) {
  const TextLayer& layer = text_.text_layer();
  backend.clear_text_layer(layer.id());
  std::vector<ColorVertex> surface;
  std::vector<ColorVertex> edges;
  std::vector<ColorVertex> fills;
  if (content) {
    const PixelRect& r = content->rect;
    push_rect(surface, r, content->surface_color.value_or(palette.surface.color.rgba));
    if (content->edge_color) {
      const uint32_t t = overlay_stroke(content->grid.cell_width);
      const uint32_t side = r.height > 2 * t ? r.height - 2 * t : 0;
      const uint32_t right = r.width > t ? r.x + r.width - t : r.x;
      const uint32_t bottom = r.height > t ? r.y + r.height - t : r.y;
      push_rect(edges, {r.x, r.y, r.width, t}, *content->edge_color);
      push_rect(edges, {r.x, bottom, r.width, t}, *content->edge_color);
      push_rect(edges, {r.x, sat_add(r.y, t), t, side}, *content->edge_color);
      push_rect(edges, {right, sat_add(r.y, t), t, side}, *content->edge_color);
    }
    for (const OverlayShape& shape : content->shapes) push_rect(fills, shape.rect, shape.color);
    backend.resize_text_layer(layer.id(), content->text_rows.size());
    const GridLayout placement = at_origin(content->grid);
    for (std::size_t y = 0; y < content->text_rows.size(); ++y) {
      std::vector<TextCell> cells;
      cells.reserve(content->text_rows[y].size());
      for (const OverlayCell& cell : content->text_rows[y]) {
        cells.push_back({cell.text, {CellColorKind::direct, 0, cell.color},
                         static_cast<uint16_t>(y), cell.column, cell.width, cell.style});
      }
      backend.set_text_row(layer.id(), y, cells,
                           {palette_, placement, content->metrics, content->font_px});
    }
    grid_ = content->grid;
    rect_ = r;
  } else {
    backend.resize_text_layer(layer.id(), 0);
    grid_ = {};
    rect_ = {};
  }
  shown_ = content.has_value();
  surface_.upload(backend, surface);
  edges_.upload(backend, edges);
  fills_.upload(backend, fills);
  return backend.resources_lost();
}

void OverlaySlot::push_to(Scene& scene) const {
  if (!shown_) return;
  scene.push_vertices(PlaneList::Top, std::nullopt, 0, surface_);
  scene.push_vertices(PlaneList::Top, rect_, 0, fills_);
  const uint32_t origin = scene.push_transform(
      {static_cast<float>(grid_.x), static_cast<float>(grid_.y), 1, 1, 1});
  scene.push(PlaneList::Top, TextDraw{rect_, origin, text_.text_layer().id(), at_origin(grid_)});
  scene.push_vertices(PlaneList::Top, std::nullopt, 0, edges_);
}

}  // namespace vexa::render
