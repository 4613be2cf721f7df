/*
 * Draws a pointer icon by filling polygons in software and appending the result as shape quads.
 * Each kind has an outline in a unit square and a hot spot in the same units. fill_spans scales
 * the outline to the icon size and cuts it into horizontal spans per pixel row.
 * draw_finger_pointer then places the spans so that the hot spot falls on the requested point,
 * black copies first and the white fill last.
 */
#include "render/finger_pointer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "render/glyph_shapes.h"
#include "render/overlay_math.h"
#include "render/shape_quads.h"

namespace vexa::render {

namespace {

using Polygons = std::vector<std::vector<Point>>;

// The corners run in the order that gives a positive area in circle()'s sum. The arrowheads and
// hourglass triangles run the same way, so where they overlap a box the windings add up and do not
// cancel into a hole.
std::vector<Point> box(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The polygons come in by value, so the caller's own list stays as it was.
Polygons turned(Polygons polygons, float scale, float degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  finger_pointer_points(polygons, scale, static_cast<float>(std::cos(r)),
                        static_cast<float>(std::sin(r)));
  return polygons;
}

Polygons double_arrow() {
  return {box(0.2f, 0.44f, 0.8f, 0.56f),
          {{0.0f, 0.5f}, {0.24f, 0.26f}, {0.24f, 0.74f}},
          {{1.0f, 0.5f}, {0.76f, 0.74f}, {0.76f, 0.26f}}};
}

std::vector<Point> circle(float radius, bool positive) {
  std::vector<Point> out;
  for (int k = 0; k < 32; ++k) {
    const double a = k * 2.0 * std::numbers::pi / 32.0;
    out.push_back({static_cast<float>(0.5 + radius * std::cos(a)),
                   static_cast<float>(0.5 + radius * std::sin(a))});
  }
  // This sum is twice the signed area, and its sign tells which way the points run. Reversing them
  // flips the sign, which lets a caller ask for a filled disc or for one that cuts a hole.
  double area = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Point& p = out[i];
    const Point& q = out[(i + 1) % out.size()];
    area += double(p.x) * q.y - double(q.x) * p.y;
  }
  if ((area > 0.0) != positive) std::reverse(out.begin(), out.end());
  return out;
}

Polygons polygons_of(FingerPointerKind kind) {
  using K = FingerPointerKind;
  switch (kind) {
    case K::Hand:
      return {{{0.22f, 0.06f}, {0.29f, 0.0f}, {0.36f, 0.06f}, {0.36f, 0.40f}, {0.47f, 0.38f},
               {0.50f, 0.42f}, {0.60f, 0.40f}, {0.63f, 0.45f}, {0.72f, 0.44f}, {0.76f, 0.50f},
               {0.76f, 0.78f}, {0.66f, 1.0f}, {0.30f, 1.0f}, {0.04f, 0.66f}, {0.06f, 0.58f},
               {0.13f, 0.57f}, {0.22f, 0.66f}}};
    case K::Text:
    case K::VerticalText: {
      Polygons beam = {box(0.28f, 0.0f, 0.72f, 0.08f), box(0.45f, 0.0f, 0.55f, 1.0f),
                       box(0.28f, 0.92f, 0.72f, 1.0f)};
      return kind == K::Text ? beam : turned(std::move(beam), 1.0f, 90.0f);
    }
    case K::Crosshair: return {box(0.0f, 0.45f, 1.0f, 0.55f), box(0.45f, 0.0f, 0.55f, 1.0f)};
    case K::Move: {
      Polygons both = double_arrow();
      for (auto& p : turned(double_arrow(), 1.0f, 90.0f)) both.push_back(std::move(p));
      return both;
    }
    case K::ResizeHorizontal: return double_arrow();
    case K::ResizeVertical: return turned(double_arrow(), 1.0f, 90.0f);
    case K::ResizeDiagonalDown: return turned(double_arrow(), 0.8f, 45.0f);
    case K::ResizeDiagonalUp: return turned(double_arrow(), 0.8f, -45.0f);
    case K::NotAllowed: {
      // The two circles run in opposite directions: between the radii the winding is non-zero,
      // while inside the smaller one they cancel to 0. The bar adds its own turn there, so it
      // shows across the hole.
      Polygons ring = {circle(0.47f, true), circle(0.33f, false)};
      ring.push_back(turned({box(0.12f, 0.44f, 0.88f, 0.56f)}, 1.0f, 45.0f)[0]);
      return ring;
    }
    case K::Hourglass:
      return {box(0.15f, 0.0f, 0.85f, 0.08f), box(0.15f, 0.92f, 0.85f, 1.0f),
              {{0.22f, 0.04f}, {0.78f, 0.04f}, {0.5f, 0.5f}},
              {{0.5f, 0.5f}, {0.78f, 0.96f}, {0.22f, 0.96f}}};
    // The arrow's outline stands after the switch, so it also serves a value that no case names.
    case K::Arrow: break;
  }
  return {{{0.62f, 0.62f}, {0.35f, 0.62f}, {0.49f, 0.94f}, {0.35f, 1.0f}, {0.21f, 0.67f},
           {0.0f, 0.86f}, {0.0f, 0.0f}}};
}

// These points must match the outlines: the arrow's tip is its vertex (0, 0) and the hand's
// fingertip is its vertex (0.29, 0). The other icons are centred on the middle of the square.
Point hot_spot(FingerPointerKind kind) {
  switch (kind) {
    case FingerPointerKind::Arrow: return {0.0f, 0.0f};
    case FingerPointerKind::Hand: return {0.29f, 0.0f};
    default: return {0.5f, 0.5f};
  }
}

// `x` and `width` are pixels from the icon's left edge, not yet rounded.
struct Span {
  std::uint32_t row = 0;
  float x = 0.0f;
  float width = 0.0f;
};

// Non-zero winding scanline fill, one span list per pixel row.
std::vector<Span> fill_spans(const Polygons& polygons, float size) {
  std::vector<Span> spans;
  std::vector<std::pair<float, int>> crossings;
  // A fractional size rounds up: 22.5 px gives 23 rows.
  const auto rows = static_cast<std::uint32_t>(std::ceil(size));
  for (std::uint32_t r = 0; r < rows; ++r) {
    // Each row is sampled at its centre, in unit coordinates: row 0 of a 20 px icon reads v =
    // 0.025.
    const float v = (static_cast<float>(r) + 0.5f) / size;
    crossings.clear();
    for (const std::vector<Point>& polygon : polygons) {
      for (std::size_t j = 0; j < polygon.size(); ++j) {
        const Point& a = polygon[j];
        const Point& b = polygon[(j + 1) % polygon.size()];
        // The half-open comparison counts a vertex lying on the sample line once where the outline
        // passes through it. It also skips horizontal edges, so the division below never has a
        // zero divisor.
        if ((v >= a.y) == (v >= b.y)) continue;
        const float x = a.x + (b.x - a.x) * (v - a.y) / (b.y - a.y);
        crossings.emplace_back(x, b.y > a.y ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    float start = 0.0f;
    for (const auto& [x, direction] : crossings) {
      const int before = winding;
      winding += direction;
      // A span runs from where the winding leaves 0 to where it returns. Two overlapping boxes
      // give 0, -1, -2, -1, 0 and so a single span.
      if (before == 0 && winding != 0) start = x;
      if (before != 0 && winding == 0 && x > start) spans.push_back({r, start * size, (x - start) * size});
    }
  }
  return spans;
}

}  // namespace

float finger_pointer_size(const GridLayout& grid) {
  return std::clamp(0.9f * static_cast<float>(grid.cell_height), 20.0f, 60.0f);
}

void draw_finger_pointer(std::vector<ShapeVertex>& out, const GridLayout& grid, float x, float y,
                         FingerPointerKind kind) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  // The kind is replaced before anything reads it. Otherwise hot_spot would answer with the centre
  // while polygons_of fell back to the arrow, and the tip would miss the point.
  if (static_cast<std::uint8_t>(kind) > static_cast<std::uint8_t>(FingerPointerKind::Hourglass)) {
    kind = FingerPointerKind::Arrow;
  }
  const float size = finger_pointer_size(grid);
  // A 54 px icon gets 3.375 px; a 20 px one would get 1.25 and is raised to 1.5.
  const float outline = std::clamp(size / 16.0f, 1.5f, 4.0f);
  const Point hot = hot_spot(kind);
  // The origin is rounded to whole pixels, so the rows land on the pixel grid.
  const float ox = std::round(x - hot.x * size);
  const float oy = std::round(y - hot.y * size);
  const std::vector<Span> spans = fill_spans(polygons_of(kind), size);
  constexpr std::array<std::pair<float, float>, 8> kOffsets = {
      {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}}};
  const auto quad = [&](const Span& span, float dx, float dy, Rgba color) {
    // A quad is 3 px high and starts one row above its span, so neighbouring rows overlap. Very
    // narrow spans are widened to 1 px so that thin tips still show.
    push_shape_quad(out, std::round(span.x + dx + ox),
                    static_cast<float>(span.row) + std::round(dy) + oy - 1.0f,
                    std::max(1.0f, std::round(span.width)), 3.0f, 0.0f, color);
  };
  // The outline is the whole fill repeated in eight directions. It goes in before the white spans
  // so that they lie over it.
  for (const auto& [dx, dy] : kOffsets) {
    for (const Span& span : spans) quad(span, dx * outline, dy * outline, {0, 0, 0, 1});
  }
  for (const Span& span : spans) quad(span, 0.0f, 0.0f, {1, 1, 1, 1});
}

}  // namespace vexa::render
