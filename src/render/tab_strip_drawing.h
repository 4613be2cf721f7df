// What one dock's tab bar shows, from its layout and its tabs: the band with the application
// menu button's name, and each tab apart (its plate, title and marks, and the indicators drawn
// over them: progress bars, the busy sweep), so that each tab can move on its own. The buttons'
// icons are the chrome view's.
#pragma once

#include <span>
#include <vector>

#include "render/chrome_text.h"
#include "render/overlay_slots.h"
#include "render/tab_bar_layout.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct TabDrawing {
  std::uint64_t slot = 0;
  std::uint64_t session = 0;
  std::vector<OverlayShape> base;    // the plate and the selected tab's accent line
  std::vector<OverlayShape> accent;  // the progress bar or the busy sweep
  std::vector<OverlayCell> cells;    // marks and title, columns from the bar's cell row
  friend bool operator==(const TabDrawing&, const TabDrawing&) = default;
};

struct TabStripDrawing {
  std::vector<OverlayShape> base;  // the band
  std::vector<OverlayCell> cells;  // the application menu button's name
  std::vector<TabDrawing> tabs;    // in the layout's order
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
