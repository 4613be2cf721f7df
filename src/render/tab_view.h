// TabView: one tab of a dock's bar in the renderer, kept between frames by its session: its own
// batches and text, and its motion. A tab glides to a new place, widens or narrows, rises into
// a strip that already had tabs, slides in from where another strip showed it, and sinks while
// it fades when it leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "render/backend.h"
#include "render/grid_layout.h"
#include "render/resources.h"
#include "render/scene.h"
#include "render/tab_strip_drawing.h"
#include "render/transition.h"

namespace vexa::render {

// How chrome cells are set: the bar's cell grid (origin 0: the scene places it) and font.
struct ChromeCellSpec {
  const PaletteRef& palette;
  const GridLayout& placement;
  const CellMetrics& metrics;
  float font_px = 0.0f;
};

// Writes the cells as the text layer's one row (upload_chrome_rows).
void upload_chrome_cells(RenderBackend& backend, UiTextBatches& text,
                         const std::vector<OverlayCell>& cells, const ChromeCellSpec& spec);

// Where the tab is placed at this update: its rectangle relative to the strip's origin.
struct TabPlacement {
  PixelRect rect;
  std::uint64_t generation = 0;  // the renderer's; a new one snaps every tab into place
  bool had_tabs = false;         // the strip showed tabs before this drawing
  float slide = 0.0f;            // the strip's height
  std::optional<Vec2> arrival;   // where it comes from, relative to the new place
  base::Instant now;
};

class TabView {
 public:
  static constexpr base::Duration kMove = base::Duration::from_millis(180);
  static constexpr base::Duration kFade = base::Duration::from_millis(130);

  // Creates the tab's three batches, then its text.
  TabView(RenderBackend& backend, std::uint64_t session);

  std::uint64_t session() const { return session_; }
  bool placed() const { return placed_; }
  const PixelRect& rect() const { return rect_; }
  bool detached() const { return detached_; }
  Vec2 offset(base::Instant now) const { return offset_.value(now); }

  // Uploads the drawing when it differs from the last one.
  void draw(RenderBackend& backend, const TabDrawing& drawing, std::span<const ColorVertex> icons,
            const ChromeCellSpec& cells);
  void update(const TabPlacement& placement);
  // Leaves the strip: sinks by `slide` while fading out.
  void close(base::Instant now, float slide);
  bool animating(base::Instant now) const;
  // Closed and faded out: ready to be released.
  bool gone(base::Instant now) const;

  // Where the tab is drawn now, the strip's origin at (dx, dy); none before it is placed.
  std::optional<PixelRect> current_rect(std::uint32_t dx, std::uint32_t dy,
                                        base::Instant now) const;

  // Plates, text backgrounds, icons and glyph shapes in the view base list, the text in the
  // view text list, indicators on top; all moved and faded with the tab, clipped to the strip
  // and to the tab's drawn width.
  void push_to(Scene& scene, const PixelRect& strip, const GridLayout& grid,
               base::Instant now) const;

 private:
  struct Parts {
    VertexBatch base;
    VertexBatch accent;
    VertexBatch icons;
    UiTextBatches text;
  };
  explicit TabView(Parts parts, std::uint64_t session);

  // Members are destroyed last first: the tab's batches are released base, accent, icons,
  // then its text.
  UiTextBatches text_;
  VertexBatch icons_;
  VertexBatch accent_;
  VertexBatch base_;
  std::optional<TabDrawing> drawn_;
  std::vector<ColorVertex> drawn_icons_;
  GridLayout drawn_grid_;
  TransitionVec2 offset_ = TransitionVec2::settled({0.0f, 0.0f});
  TransitionF32 width_ = TransitionF32::settled(0.0f);
  TransitionF32 opacity_ = TransitionF32::settled(1.0f);
  PixelRect rect_;
  std::uint64_t session_ = 0;
  std::uint64_t generation_ = 0;
  bool placed_ = false;
  bool detached_ = false;
  bool closing_ = false;
};

}  // namespace vexa::render
