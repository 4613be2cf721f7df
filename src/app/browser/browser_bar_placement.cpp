/*
 * Works out the rectangle of one dock's bar from the dock tree and the bar states, and changes
 * neither. Each check that fails returns none, and the last step places the bar at the top of the
 * area below the dock's top band.
 */
#include "app/browser/browser_bar_placement.h"

#include <algorithm>

#include "render/browser_bar.h"
#include "render/scene_assembly.h"

namespace vexa::app {

std::optional<BrowserBarPlacement> browser_bar_placement(const DockNode& root,
                                                         const BrowserBarStates& bars,
                                                         const DockLayoutEntry& entry,
                                                         double scale) {
  const DockLeaf* leaf = leaf_at_path(root, entry.path);
  // A dock without tabs is an ordinary state here (the desktop's first dock), not a broken tree.
  if (leaf == nullptr || leaf->sessions.empty()) return std::nullopt;
  const Session& session = leaf->active_session();
  if (session.kind != SessionKind::Browser) return std::nullopt;
  if (const auto state = bars.find(session.id.value); state != bars.end() && state->second.hidden) {
    return std::nullopt;
  }
  const render::PixelRect area = render::rect_below_top_band(entry.rect, scale);
  // The height is capped, so a bar 30 pixels high in an area of 20 gets 20 and does not reach past
  // it.
  return BrowserBarPlacement{area.x,
                             area.y,
                             area.width,
                             std::min(render::browser_bar_height(session.cell_metrics), area.height),
                             session.id.value,
                             session.font_size,
                             session.cell_metrics};
}

}  // namespace vexa::app
