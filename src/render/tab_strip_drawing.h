// What one dock's tab bar shows, from its layout and its tabs: the plates under the tabs, one
// row of chrome cells (the application menu button's name, titles and marks) and the indicators
// drawn over them (progress bars, the busy sweep). The buttons' icons are the chrome view's.
#pragma once

#include <span>
#include <vector>

#include "render/chrome_text.h"
#include "render/overlay_slots.h"
#include "render/tab_bar_layout.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct TabStripDrawing {
  std::vector<OverlayShape> base;  // the band and the tab plates
  std::vector<OverlayCell> cells;  // the one text row, columns from the bar's cell row
  std::vector<OverlayShape> top;   // indicators
  bool animating = false;          // a busy sweep or an open-ended progress moves
  friend bool operator==(const TabStripDrawing&, const TabStripDrawing&) = default;
};

// `shaped` holds the titles of the present tabs by ordinal (ChromeLabelCache::shaped);
// `sweep` is the busy sweep's phase in 0..1.
[[nodiscard]] TabStripDrawing draw_tab_strip(const TabBarLayout& layout,
                                             const DockTabSource& tabs,
                                             std::span<const ChromeText> shaped,
                                             const UiPalette& palette, double scale,
                                             float sweep);

}  // namespace vexa::render
