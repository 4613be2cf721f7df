// The order in which Ctrl+Tab and Ctrl+Shift+Tab walk the tabs: every tab of every shown dock,
// docks from top to bottom and then left to right (the layout's order settles ties), each
// dock's tabs in strip order; the walk wraps around at both ends.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/model/dock_layout.h"
#include "app/model/dock_tree.h"

namespace vexa::app {

using TabCycleEntry = std::pair<DockPath, std::size_t>;

[[nodiscard]] std::vector<TabCycleEntry> tab_cycle_order(std::span<const DockLayoutEntry> layout,
                                                         const DockNode& root);

// The entry `step` places after (path, active) in the order, wrapping; none when the order has
// fewer than two entries or does not hold (path, active).
[[nodiscard]] std::optional<TabCycleEntry> tab_cycle_target(std::span<const TabCycleEntry> order,
                                                            const DockPath& path,
                                                            std::size_t active, int step);

}  // namespace vexa::app
