// The dock tree of the pinned-only view and back: the tree narrowed to its pinned sessions,
// a tree rebuilt from a saved shape out of a pool of sessions, and the split ratios the user
// dragged in the narrowed tree carried into the saved shape.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/model/dock_tree.h"

namespace vexa::app {

// The tree with only its pinned sessions in their docks (a split with one empty side gives
// way to the other); every other session goes to `unpinned` in order. Marks each session
// hidden exactly when it is not pinned. None when nothing is pinned. Every leaf made takes a
// fresh dock id.
[[nodiscard]] std::optional<DockNode> filter_pinned_tree(DockNode node,
                                                         std::vector<Session>& unpinned);

// A tree shaped like the snapshot, each listed session taken out of the pool (taken ones leave
// an empty place, so the pool keeps its order). None when no listed session is in the pool.
[[nodiscard]] std::optional<DockNode> tree_from_snapshot(const DockSnapshot& snapshot,
                                                         std::vector<std::optional<Session>>& pool);

// Writes the ratios of the live tree's splits into the snapshot splits they stand for: where
// both sides of a snapshot split hold a pinned session of the live tree.
void carry_split_ratios(DockSnapshot& snapshot, const DockNode& live);

// Names the snapshot leaf that lists the session (none clears the name); false when no leaf
// lists it.
bool rename_snapshot_leaf(DockSnapshot& snapshot, SessionId member, const std::optional<std::string>& name);

// The sessions of the snapshot in its order.
[[nodiscard]] std::vector<SessionId> snapshot_sessions(const DockSnapshot& snapshot);

}  // namespace vexa::app
