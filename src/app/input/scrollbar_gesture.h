// The terminal scrollbar as the pointer meets it: where the thumb lies in its pane, whether a
// press hits the thumb or the track beside it, the row a thumb drag shows, and the page a track
// press moves by. Coordinates are pane-local pixels.
#pragma once

#include <cstdint>
#include <optional>

#include "render/grid_layout.h"
#include "terminal/terminal.h"

namespace vexa::app {

struct ScrollbarGeometry {
  float x = 0;  // the bar's left edge
  float width = 0;
  float track_top = 0;
  float track_length = 0;
  float thumb_top = 0;
  float thumb_length = 0;
};

// None when every row fits.
std::optional<ScrollbarGeometry> scrollbar_geometry(const terminal::Scrollbar& bar,
                                                    const render::GridLayout& pane, double scale);

enum class ScrollbarPart : std::uint8_t { Track, Thumb };

// The mouse's zone reaches from the bar 10 px to the right, over the whole track.
std::optional<ScrollbarPart> scrollbar_hit(const ScrollbarGeometry& geometry, double x, double y);

// The first row a thumb grabbed grab pixels below its top shows with the pointer at y; none
// when the thumb cannot move.
std::optional<std::uint64_t> thumb_drag_row(const terminal::Scrollbar& bar,
                                            const ScrollbarGeometry& geometry, double y,
                                            double grab);

// A track press pages toward y: minus the shown rows above the thumb, plus them below, 0 on it.
std::int64_t page_toward(const terminal::Scrollbar& bar, const ScrollbarGeometry& geometry,
                         double y);

}  // namespace vexa::app
