/*
 * Returns the first hit in layout order, skipping docks without a valid active tab; the hit refers
 * to the layout's own path, so it must not outlive that entry.
 */
#include "app/model/pane_hit.h"

#include "app/model/pane_selection.h"

namespace vexa::app {

std::optional<PaneHit> terminal_pane_at(const WindowState& window, double x, double y) {
  for (const DockLayoutEntry& entry : window.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window.dock_root, entry.path);
    if (leaf == nullptr || leaf->active >= leaf->sessions.size()) continue;
    if (const auto cell = pane_cell_at(leaf->sessions[leaf->active].pane_layout, x, y)) {
      return PaneHit{entry.path, leaf->active, *cell};
    }
  }
  return std::nullopt;
}

}  // namespace vexa::app
