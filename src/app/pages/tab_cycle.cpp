/*
 * Sorts the docks by position on screen, lets collect_dock_sessions list their tabs in that order,
 * and steps through the resulting list.
 */
#include "app/pages/tab_cycle.h"

#include <algorithm>
#include <numeric>

namespace vexa::app {

std::vector<TabCycleEntry> tab_cycle_order(std::span<const DockLayoutEntry> layout,
                                           const DockNode& root) {
  // Sorts indices and leaves the caller's layout untouched. Docks at (0,0), (0,300) and (400,0)
  // come out as first, third, second.
  std::vector<std::size_t> order(layout.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const PixelRect& ra = layout[a].rect;
    const PixelRect& rb = layout[b].rect;
    return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
  });
  std::vector<DockLayoutEntry> sorted;
  sorted.reserve(layout.size());
  for (std::size_t i : order) sorted.push_back(layout[i]);
  return collect_dock_sessions(sorted, root);
}

std::optional<TabCycleEntry> tab_cycle_target(std::span<const TabCycleEntry> order,
                                              const DockPath& path, std::size_t active,
                                              int step) {
  if (order.size() < 2) return std::nullopt;
  const auto found = std::find(order.begin(), order.end(), TabCycleEntry{path, active});
  if (found == order.end()) return std::nullopt;
  const auto count = static_cast<long long>(order.size());
  const long long position = found - order.begin();
  // The remainder of a negative number is negative in C++, so count is added before the second
  // one: position 0, step -1 of 5 gives -1, then 4.
  const long long target = ((position + step) % count + count) % count;
  return order[static_cast<std::size_t>(target)];
}

}  // namespace vexa::app
