// Drop zones of a dragged tab.
#include "app/dock/dock_drop.h"

#include <algorithm>

#include "render/hit_rects.h"
#include "render/scene_assembly.h"

namespace vexa::app {
namespace {

using render::sat_add;
using render::sat_sub;


// Unlike std::clamp, this is defined when lo is above hi: lo wins.
std::uint32_t clamp_u32(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
  return std::max(std::min(v, hi), lo);
}

// A quarter of a side from 76 pixels on, else the smallest button.
std::uint32_t quarter(std::uint32_t v) { return v >= 76 ? v / 4 : 18; }

}  // namespace

// The area a dropped tab would take: half the dock for a side, the part below the top band for
// Tabs, and for None as well.
PixelRect drop_preview_rect(const PixelRect& d, DropZone zone, double scale) {
  // Halves round down but never to 0. A dock 101 wide gives 50 pixel halves, the right one
  // starting at offset 51.
  const std::uint32_t hw = std::max<std::uint32_t>(1, d.width / 2);
  const std::uint32_t hh = std::max<std::uint32_t>(1, d.height / 2);
  switch (zone) {
    case DropZone::Left: return {d.x, d.y, hw, d.height};
    case DropZone::Right: return {sat_add(d.x, sat_sub(d.width, hw)), d.y, hw, d.height};
    case DropZone::Top: return {d.x, d.y, d.width, hh};
    case DropZone::Bottom: return {d.x, sat_add(d.y, sat_sub(d.height, hh)), d.width, hh};
    case DropZone::Tabs:
    case DropZone::None: break;
  }
  return render::rect_below_top_band(d, scale);
}

// Places a centre button with four around it, all kept inside the dock. An 800 by 600 dock at the
// origin and scale 1 gives b 36 and gap 10: the centre is at 370, 282 and 59 wide, left at x 324,
// right at x 439, top at y 236 and bottom at y 328.
Compass compass_geometry(const PixelRect& d, double scale) {
  const double s = std::max(scale, 1.0);
  const std::uint32_t b = std::max<std::uint32_t>(
      18, std::min({quarter(d.width), quarter(d.height), render::round_to_u32(36.0 * s)}));
  const std::uint32_t gap = render::round_to_u32(10.0 * s);
  // A dock smaller than a button shrinks the button to its own size, at least 1 pixel, so the
  // limits below never fall before the dock's origin.
  const std::uint32_t bw = std::min(std::max<std::uint32_t>(d.width, 1), b);
  const std::uint32_t bh = std::min(std::max<std::uint32_t>(d.height, 1), b);
  const std::uint32_t cw = std::min(std::max<std::uint32_t>(d.width, 1),
                                    std::max<std::uint32_t>(render::round_to_u32(1.65 * b), 1));
  const std::uint32_t cx = sat_add(d.x, sat_sub(d.width, cw) / 2);
  const std::uint32_t cy = sat_add(d.y, sat_sub(d.height, bh) / 2);
  const std::uint32_t right_limit = sat_add(d.x, sat_sub(d.width, bw));
  const std::uint32_t bottom_limit = sat_add(d.y, sat_sub(d.height, bh));
  // Centres the top and bottom buttons over the wider centre one: 370 + (59 - 36) / 2 = 381 in the
  // example.
  const std::uint32_t column = std::min(sat_add(cx, sat_sub(cw, b) / 2), right_limit);
  Compass c;
  c.centre = {cx, cy, cw, bh};
  // The saturating subtraction stops at 0 instead of wrapping, and the clamp then pulls the button
  // into the dock. In a dock 100 wide at x 0, left lands at 0 and right moves from 80 to 75,
  // overlapping nothing but closing its gap.
  c.left = {clamp_u32(sat_sub(cx, sat_add(b, gap)), d.x, right_limit), cy, bw, bh};
  c.right = {clamp_u32(sat_add(sat_add(cx, cw), gap), d.x, right_limit), cy, bw, bh};
  c.top = {column, clamp_u32(sat_sub(cy, sat_add(b, gap)), d.y, bottom_limit), bw, bh};
  c.bottom = {column, clamp_u32(sat_add(sat_add(cy, bh), gap), d.y, bottom_limit), bw, bh};
  return c;
}

// Buttons are tested first, and where a tiny dock makes them overlap the earlier test wins. With
// own_dock set, Tabs is never returned.
DropZone compass_zone(const Compass& c, float x, float y, bool own_dock) {
  if (render::rect_contains(c.left, x, y)) return DropZone::Left;
  if (render::rect_contains(c.top, x, y)) return DropZone::Top;
  if (render::rect_contains(c.right, x, y)) return DropZone::Right;
  if (render::rect_contains(c.bottom, x, y)) return DropZone::Bottom;
  if (!own_dock && render::rect_contains(c.centre, x, y)) return DropZone::Tabs;
  const auto f = [](std::uint32_t v) { return static_cast<float>(v); };
  // A point away from every button is no drop at all.
  if (x < f(c.left.x) || x >= f(sat_add(c.right.x, c.right.width)) || y < f(c.top.y) ||
      y >= f(sat_add(c.bottom.y, c.bottom.height))) {
    return DropZone::None;
  }
  // Between the buttons the nearest direction counts, sideways before up and down: in the 800 by
  // 600 example the point 365, 240 lies left of the centre and above it, and gives Left.
  if (x < f(c.centre.x)) return DropZone::Left;
  if (x > f(sat_add(c.centre.x, c.centre.width))) return DropZone::Right;
  if (y < f(c.centre.y)) return DropZone::Top;
  if (y > f(sat_add(c.centre.y, c.centre.height))) return DropZone::Bottom;
  return own_dock ? DropZone::None : DropZone::Tabs;
}

// Gives four buttons for the tab's own dock and five otherwise, in the order compass_zone tests
// them. A chosen zone of None marks no button.
ZoneButtons zone_buttons(const Compass& c, DropZone chosen, bool own_dock) {
  ZoneButtons out;
  const auto add = [&](const PixelRect& rect, DropZone zone) {
    out.buttons[out.count++] = {rect, zone, zone == chosen};
  };
  add(c.left, DropZone::Left);
  add(c.top, DropZone::Top);
  add(c.right, DropZone::Right);
  add(c.bottom, DropZone::Bottom);
  if (!own_dock) add(c.centre, DropZone::Tabs);
  return out;
}

DropZone step_drop_zone(DropZone chosen, DropZone pressed, bool own_dock) {
  const auto opposite = [](DropZone z) {
    switch (z) {
      case DropZone::Left: return DropZone::Right;
      case DropZone::Right: return DropZone::Left;
      case DropZone::Top: return DropZone::Bottom;
      case DropZone::Bottom: return DropZone::Top;
      case DropZone::Tabs:
      case DropZone::None: break;
    }
    return DropZone::None;
  };
  // Stepping away from a side passes through the middle: from Left, pressing Right gives Tabs, and
  // pressing it again gives Right. The tab's own dock has no middle, so it goes straight across.
  if (!own_dock && chosen == opposite(pressed)) return DropZone::Tabs;
  return pressed;
}

// Returns the centre for Tabs even for the tab's own dock, where zone_buttons leaves that button
// out.
std::optional<PixelRect> zone_button_rect(const Compass& c, DropZone zone) {
  switch (zone) {
    case DropZone::Left: return c.left;
    case DropZone::Right: return c.right;
    case DropZone::Top: return c.top;
    case DropZone::Bottom: return c.bottom;
    case DropZone::Tabs: return c.centre;
    case DropZone::None: break;
  }
  return std::nullopt;
}

}  // namespace vexa::app
