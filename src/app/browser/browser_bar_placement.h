// Where the bar of a dock's browser tab goes: over the top of the session's area, in that
// session's font. Only the active tab of a dock gets a bar, and a bar the user hid gets none.
#pragma once

#include <cstdint>
#include <optional>

#include "app/browser/browser_bar.h"
#include "app/model/dock_layout.h"
#include "render/text_records.h"

namespace vexa::app {

struct BrowserBarPlacement {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t pane_id = 0;  // the session's identity, which its browser pane is keyed by
  float font_size = 0.0f;
  render::CellMetrics metrics;
  friend bool operator==(const BrowserBarPlacement&, const BrowserBarPlacement&) = default;
};

// None when the entry's path does not reach a leaf, the leaf has no tabs, its active tab is not
// a browser tab, or that tab's bar is hidden (a tab without bar state yet counts as shown).
[[nodiscard]] std::optional<BrowserBarPlacement> browser_bar_placement(const DockNode& root,
                                                                       const BrowserBarStates& bars,
                                                                       const DockLayoutEntry& entry,
                                                                       double scale);

}  // namespace vexa::app
