// The terminal pane under a window point: of each dock laid out, the shown tab whose grid holds
// the point. The pointer road, the link hover, the fingers and the drops all ask it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/model/window_state.h"

namespace vexa::app {

struct PaneHit {
  const DockPath& path;  // an entry of the dock layout
  std::size_t index = 0;
  std::pair<std::uint16_t, std::uint16_t> cell;
};

// Walks the layout itself: a pointer move allocates nothing.
[[nodiscard]] std::optional<PaneHit> terminal_pane_at(const WindowState& window, double x,
                                                      double y);

}  // namespace vexa::app
