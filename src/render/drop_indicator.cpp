// Tab drop indicator drawing.
#include "render/drop_indicator.h"

#include <algorithm>

#include "render/overlay_slots.h"

namespace vexa::render {
namespace {

void fill(std::vector<ColorVertex>& out, const PixelRect& r, Rgba c) { push_rect(out, r, c); }

void edge_quads(std::vector<ColorVertex>& out, const PixelRect& edge, Rgba c,
                const std::vector<PixelRect>& obstacles) {
  if (obstacles.empty()) {
    fill(out, edge, c);
    return;
  }
  for (const PixelRect& piece : uncovered_segments(edge, obstacles)) fill(out, piece, c);
}

// The frame of a rectangle, t thick: top, bottom, left, right.
void frame(std::vector<ColorVertex>& out, const PixelRect& r, std::uint32_t t, Rgba c,
           const std::vector<PixelRect>& obstacles = {}) {
  // The top and bottom take the full width and the sides only the height between them, so corners
  // are not painted twice, which would show with a translucent colour.
  edge_quads(out, {r.x, r.y, r.width, t}, c, obstacles);
  edge_quads(out, {r.x, sat_add(r.y, sat_sub(r.height, t)), r.width, t}, c, obstacles);
  const std::uint32_t inner = sat_sub(r.height, 2 * t);
  edge_quads(out, {r.x, sat_add(r.y, t), t, inner}, c, obstacles);
  edge_quads(out, {sat_add(r.x, sat_sub(r.width, t)), sat_add(r.y, t), t, inner}, c, obstacles);
}

std::uint32_t unit_of(const PixelRect& r) {
  // One unit per 36 pixels of the shorter side, rounded to nearest: 53 pixels give 1, 54 give 2,
  // and a tiny tile still gets 1.
  return std::max<std::uint32_t>(1, (std::min(r.width, r.height) + 18) / 36);
}

Rgba with_alpha(Rgba c, float a) {
  c.a = a;
  return c;
}

void tile(std::vector<ColorVertex>& out, const UiPalette& palette, const DropTile& t) {
  const PixelRect& r = t.rect;
  if (r.width == 0 || r.height == 0) return;
  const std::uint32_t unit = unit_of(r);
  if (t.active) fill(out, r, with_alpha(palette.accent.rgba, 0.22f));
  const Rgba frame_colour =
      t.active ? palette.accent.rgba : with_alpha(palette.track.rgba, 0.75f);
  // Capped at the tile's own size, so the frame of a very small tile does not reach outside it.
  const std::uint32_t thickness = std::min({(t.active ? 2u : 1u) * unit, r.width, r.height});
  frame(out, r, thickness, frame_colour);
  // The marker keeps a fifth of the shorter side clear all round, or 2 pixels on small tiles. A
  // 36-pixel tile has an inset of 7, which leaves 22 by 22 inside.
  const std::uint32_t fifth = std::min(r.width, r.height) / 5;
  const std::uint32_t inset = fifth < 3 ? 2 : fifth;
  const PixelRect in{sat_add(r.x, inset), sat_add(r.y, inset), sat_sub(r.width, 2 * inset),
                     sat_sub(r.height, 2 * inset)};
  // A side marker covers two fifths of the inner area, so 8 of those 22 pixels, and never less
  // than one.
  const std::uint32_t o = std::max<std::uint32_t>(1, 2 * in.width / 5);
  const std::uint32_t m = std::max<std::uint32_t>(1, 2 * in.height / 5);
  const Rgba mark = with_alpha(frame_colour, t.active ? 0.85f : 0.5f);
  switch (t.side) {
    case 1: fill(out, {in.x, in.y, o, in.height}, mark); break;
    case 2: fill(out, {sat_add(in.x, sat_sub(in.width, o)), in.y, o, in.height}, mark); break;
    case 3: fill(out, {in.x, in.y, in.width, m}, mark); break;
    case 4: fill(out, {in.x, sat_add(in.y, sat_sub(in.height, m)), in.width, m}, mark); break;
    default: {
      // A short block with a full-width line under it, like a tab on its bar: 5 pixels of block
      // for an inner height of 22, then a line one unit thick.
      const std::uint32_t k = std::max<std::uint32_t>(1, in.height / 4);
      fill(out, {in.x, in.y, o, k}, mark);
      fill(out, {in.x, sat_add(in.y, k), in.width, unit}, mark);
    }
  }
}

}  // namespace

std::vector<PixelRect> uncovered_segments(const PixelRect& edge,
                                          const std::vector<PixelRect>& obstacles) {
  std::vector<PixelRect> out;
  if (edge.width == 0 || edge.height == 0) return out;
  // A square edge counts as horizontal. From here on both directions share one calculation, and
  // only `piece` turns the result back into x and y.
  const bool vertical = edge.width < edge.height;
  // Along the edge [o, t), across it [b, c).
  const std::uint32_t o = vertical ? edge.y : edge.x;
  const std::uint32_t t = sat_add(o, vertical ? edge.height : edge.width);
  const std::uint32_t b = vertical ? edge.x : edge.y;
  const std::uint32_t c = sat_add(b, vertical ? edge.width : edge.height);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> covered;
  for (const PixelRect& r : obstacles) {
    const std::uint32_t along = vertical ? r.y : r.x;
    const std::uint32_t across = vertical ? r.x : r.y;
    const std::uint32_t start = sat_sub(along, 2);
    const std::uint32_t end = sat_add(sat_add(along, vertical ? r.height : r.width), 2);
    const std::uint32_t top = sat_sub(across, 2);
    const std::uint32_t bottom = sat_add(sat_add(across, vertical ? r.width : r.height), 2);
    // The ranges are half open, so an obstacle whose grown bounds only touch the edge leaves it
    // whole.
    if (top >= c || bottom <= b || end <= o || start >= t) continue;
    // Clipped to the edge, so that no piece can start or end outside it.
    covered.emplace_back(std::max(start, o), std::min(t, end));
  }
  // Sorted by start, the ranges can be walked once from one end to the other.
  std::sort(covered.begin(), covered.end());
  const auto piece = [&](std::uint32_t from, std::uint32_t to) {
    out.push_back(vertical ? PixelRect{edge.x, from, edge.width, to - from}
                           : PixelRect{from, edge.y, to - from, edge.height});
  };
  std::uint32_t a = o;
  for (const auto& [start, end] : covered) {
    if (a < start) piece(a, start);
    // The maximum handles overlapping and nested obstacles. On an edge from 0 to 100, obstacles at
    // 20 to 30 and 25 to 50 cover 18 to 32 and 23 to 52, leaving 0 to 18 and 52 to 100.
    a = std::max(a, end);
  }
  if (a < t) piece(a, t);
  return out;
}

std::vector<ColorVertex> draw_drag_indicator(const UiPalette& palette,
                                             const std::optional<DropIndicator>& drop) {
  std::vector<ColorVertex> out;
  if (!drop) return out;
  for (const DropTile& t : drop->tiles) tile(out, palette, t);
  return out;
}

std::vector<ColorVertex> drag_indicator_layout(const UiPalette& palette, const DropIndicator& drop) {
  std::vector<ColorVertex> out;
  if (drop.landing) {
    const PixelRect& r = *drop.landing;
    // An empty landing draws nothing at all; it does not fall back to the marker.
    if (r.width == 0 || r.height == 0) return out;
    // The tint covers the whole landing; obstacles interrupt only the outline.
    fill(out, r, palette.accent_wash.rgba);
    std::uint32_t e = 1;
    // The outline follows the largest tile's unit and is as thick as an active tile's frame:
    // 72-pixel tiles have a unit of 2 and give 4 pixels. Without tiles it is 2.
    for (const DropTile& t : drop.tiles) e = std::max(e, unit_of(t.rect));
    frame(out, r, std::min({2 * e, r.width, r.height}), palette.accent_control.rgba,
          drop.obstacles);
  } else if (drop.marker) {
    // The marker is itself a thin rectangle, so it is cut around obstacles just like one side of
    // an outline.
    edge_quads(out, *drop.marker, palette.accent.rgba, drop.obstacles);
  }
  return out;
}

}  // namespace vexa::render
