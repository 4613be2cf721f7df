// Pure geometry the interface shares: the cell under a point of a text grid, the scrollbar thumb
// of a pane, scrolling lists (clamping, revealing an item, an item's place, the item under a
// point) and the nearest-target rule that gives touch input a minimum target size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/chrome_text.h"
#include "render/grid_layout.h"
#include "render/pixel_math.h"
#include "terminal/terminal.h"

namespace vexa::render {

struct GridCell {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The cell under the point; a point outside the grid gives the nearest edge cell.
[[nodiscard]] std::optional<GridCell> grid_cell_at_point(const GridLayout& grid, float x, float y);

struct ScrollbarThumb {
  float x = 0.0f;
  float track_top = 0.0f;
  float track_length = 0.0f;
  float thumb_top = 0.0f;
  float thumb_length = 0.0f;
  friend bool operator==(const ScrollbarThumb&, const ScrollbarThumb&) = default;
};

// In the grid's right padding, from the pane's top to the last text row; none when every row
// shows or there is no track.
[[nodiscard]] std::optional<ScrollbarThumb> scrollbar_thumb(const GridLayout& grid,
                                                            const terminal::Scrollbar& bar);

// The touch target every hit test grows small parts to: 44 pixels at scale 1, 0 for the mouse.
[[nodiscard]] std::uint32_t touch_target_size(double scale);

struct HitRect {
  PixelRect rect;
  std::uint64_t id = 0;
  friend bool operator==(const HitRect&, const HitRect&) = default;
};

// Among the entries whose rectangle grown to `min_size` holds the point, the one whose own
// centre is nearest; ties keep the earlier entry.
[[nodiscard]] std::optional<std::uint64_t> nearest_grown_hit(std::span<const HitRect> entries,
                                                             std::uint32_t min_size, float x,
                                                             float y);
// The first entry holding the point; failing that, with a minimum size, the nearest grown one.
[[nodiscard]] std::optional<std::uint64_t> item_at_point(std::span<const HitRect> entries,
                                                         std::uint32_t min_size, float x, float y);

enum class ListAxis : std::uint8_t { Horizontal = 0, Vertical = 1 };

// A scrolling list: items laid out as if unscrolled, the visible viewport and how far it
// scrolls. The owner keeps the scroll position and passes it in.
struct ListView {
  std::vector<HitRect> items;
  PixelRect viewport;
  float max_scroll = 0.0f;
  ListAxis axis = ListAxis::Vertical;

  [[nodiscard]] float clamp_scroll(float scroll) const;
  // Brings the item's end into view, its start winning when it is longer than the viewport.
  [[nodiscard]] float scroll_to_reveal(float scroll, std::uint64_t id) const;
  [[nodiscard]] std::optional<PixelRect> item_rect(std::uint64_t id, float scroll) const;
  [[nodiscard]] std::optional<std::uint64_t> item_at(float x, float y, float scroll,
                                                     std::uint32_t min_size) const;
};

// The widest label in chrome columns, or `initial` when that is wider.
[[nodiscard]] std::uint16_t max_label_cells(ChromeTextShaper& shaper,
                                            std::span<const std::string> labels,
                                            std::uint16_t initial);

}  // namespace vexa::render
