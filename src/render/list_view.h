// Pure geometry the interface shares: the cell under a point of a text grid, the scrollbar thumb
// of a pane, and ListView, a scrolling list kept inside an overlay or a strip: its items laid out
// as if the scroll were 0, the viewport that shows them and the greatest scroll. The owner (page,
// dialog, menu) keeps the scroll offset and passes it to every query. Hit tests follow the touch
// rule of hit_rects.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/chrome_text.h"
#include "render/grid_layout.h"
#include "render/hit_rects.h"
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

struct ListView {
  std::vector<HitRect> items;
  PixelRect viewport;
  float max_scroll = 0.0f;  // never negative
  bool vertical = true;

  // The offset clamped to [0, max_scroll]; NaN gives 0.
  [[nodiscard]] float clamp_scroll(float offset) const;
  // The offset that brings the item into view (its end first, its start winning when it is
  // longer than the viewport), clamped; the clamped current offset when no item has the id.
  [[nodiscard]] float scroll_to_reveal(float current, std::uint64_t id) const;
  // The item's rectangle at that scroll, never above or left of 0.
  [[nodiscard]] std::optional<PixelRect> item_rect(std::uint64_t id, float scroll) const;
  // The item under a point of the viewport, with the touch rule of hit_rects.h.
  [[nodiscard]] std::optional<std::uint64_t> item_at(float x, float y, float scroll,
                                                     std::uint32_t min_target) const;

  friend bool operator==(const ListView&, const ListView&) = default;
};

// The shown offset of a scroll with elastic overscroll: offset + sign(d) x 160 x (1 - e^(-|d|/160)).
// A NaN overscroll pulls nothing: the offset stays a number for hit tests and slot moves.
[[nodiscard]] float rubber_offset(float offset, float overscroll);

// The widest label in chrome columns, or `initial` when that is wider.
[[nodiscard]] std::uint16_t max_label_cells(ChromeTextShaper& shaper,
                                            std::span<const std::string> labels,
                                            std::uint16_t initial);

}  // namespace vexa::render
