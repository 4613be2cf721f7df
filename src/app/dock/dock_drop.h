// Where a dragged tab lands over a dock: the five zones of the compass drawn over the dock's
// body (the four edges split the dock, the centre adds a tab), the part of the dock each zone
// gives the tab, and the zone under the pointer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "render/pixel_math.h"

namespace vexa::app {

using render::PixelRect;

enum class DropZone : std::uint8_t { Tabs = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, None = 255 };

// The part of the dock the drop gives the tab: the dock below its tab band for Tabs, else the
// half on that side (at least one pixel).
[[nodiscard]] PixelRect drop_preview_rect(const PixelRect& dock, DropZone zone, double scale);

struct ZoneButton {
  PixelRect rect;
  DropZone zone = DropZone::None;
  bool highlighted = false;
  friend bool operator==(const ZoneButton&, const ZoneButton&) = default;
};

// The compass over a dock: four edge buttons around a centre bar, each clamped into the dock.
struct Compass {
  PixelRect left;
  PixelRect right;
  PixelRect top;
  PixelRect bottom;
  PixelRect centre;
  friend bool operator==(const Compass&, const Compass&) = default;
};

[[nodiscard]] Compass compass_geometry(const PixelRect& dock, double scale);

// The zone under the point: a button first, then, within the compass's reach (the box around
// its buttons), the side of the centre bar the point lies on; farther away, None. Over the
// dragged tab's own dock the centre means nothing (None).
[[nodiscard]] DropZone compass_zone(const Compass& compass, float x, float y, bool own_dock);

// The buttons in drawing order (left, top, right, bottom, then the centre unless own dock), the
// chosen zone highlighted. Fixed size, so a pointer move allocates nothing.
struct ZoneButtons {
  std::array<ZoneButton, 5> buttons{};
  std::uint8_t count = 0;
  friend bool operator==(const ZoneButtons&, const ZoneButtons&) = default;
};
[[nodiscard]] ZoneButtons zone_buttons(const Compass& compass, DropZone chosen, bool own_dock);

// The zone an arrow key aims at from the chosen one: its side, except that from the opposite
// side it steps back to the centre (over another dock; the own dock has none).
[[nodiscard]] DropZone step_drop_zone(DropZone chosen, DropZone pressed, bool own_dock);
// The button of a zone (the centre bar for Tabs); none for None.
[[nodiscard]] std::optional<PixelRect> zone_button_rect(const Compass& compass, DropZone zone);

}  // namespace vexa::app
