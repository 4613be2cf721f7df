// ChromeView: the renderer's resources for one dock's tab bar, kept between frames: the shaped
// titles, the text row, the plates under it and the indicators over it. Drawing uploads only
// what changed since the last frame.
#pragma once

#include <cstdint>

#include "render/backend.h"
#include "render/chrome_text.h"
#include "render/grid_layout.h"
#include "render/resources.h"
#include "render/scene.h"
#include "render/tab_bar_layout.h"
#include "render/tab_strip_drawing.h"
#include "render/ui_palette.h"

namespace vexa::render {

// What one drawing of a bar needs besides its tabs.
struct ChromeViewInput {
  TabBarLayout layout;
  CellMetrics metrics;
  float font_px = 0.0f;
  double scale = 1.0;
  float sweep = 0.0f;  // the busy sweep's phase, 0..1
};

class ChromeView {
 public:
  ChromeView(RenderBackend& backend, const UiPalette& palette);

  // The number of titles shaped in this drawing (0 when none changed).
  std::size_t draw(RenderBackend& backend, const UiPalette& palette, const DockTabSource& tabs,
                   const ChromeViewInput& input);
  // The plates in the view base list, the text in the view text list, the indicators on top.
  void push_to(Scene& scene) const;

  const TabBarLayout& layout() const { return layout_; }
  const TabStripDrawing& drawing() const { return drawn_; }
  bool animating() const { return drawn_.animating; }

 private:
  ChromeLabelCache labels_;
  UiTextBatches text_;
  VertexBatch base_;
  VertexBatch top_;
  PaletteRef palette_ = std::make_shared<const terminal::Palette>();
  TabStripDrawing drawn_;
  TabBarLayout layout_;
  GridLayout grid_;
  bool uploaded_ = false;
};

}  // namespace vexa::render
