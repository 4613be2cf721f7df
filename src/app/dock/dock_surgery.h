// Tree surgery on the dock tree: splitting a dock, pruning an emptied leaf, and moving a tab
// within or between docks. Every operation leaves the tree binary with no empty leaf except an
// empty root, and never loses a session: what cannot be placed is handed back or put back.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/dock_tree.h"

namespace vexa::app {

// Where a new leaf goes when a dock is split.
enum class SplitSide : uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Takes the tab at `index` out of the leaf with the active-index rule of closing and moving.
Session remove_session_at(DockLeaf& leaf, size_t index);
// Inserts at min(index, count) and makes it the leaf's active tab.
void insert_session_at(DockLeaf& leaf, size_t index, Session session);

// Splits the leaf at the path with a new leaf for the session (ratio 0.5). The session is handed
// back when the path does not end at a leaf.
std::optional<Session> split_dock(DockNode& root, const DockPath& target, SplitSide side,
                                  Session session);

// The node without the empty leaf at the path (its sibling takes the parent split's place), or
// none when the node is itself that empty leaf.
std::optional<DockNode> prune_empty_leaf(DockNode node, const DockPath& path);

// After a leaf at `path` became empty: with the empty path, whether the root still holds
// sessions (an empty root stays); otherwise prunes it and answers true.
bool rebuild_dock_tree(DockNode& root, const DockPath& path);

// Where `target` is after the leaf at `pruned` is pruned; none when it is that leaf.
std::optional<DockPath> path_after_prune(const DockPath& target, const DockPath& pruned);

// Moves the tab (source, index) to `target_index` of the leaf at `target`. Answers the path of
// the leaf that now holds it, or none when nothing moved.
std::optional<DockPath> move_session(DockNode& root, const DockPath& source, size_t index,
                                     const DockPath& target, size_t target_index);

// Moves the tab (source, index) into a new leaf split off the leaf at `target`. Answers the
// path of the new leaf, or none when nothing moved.
std::optional<DockPath> move_session_to_new_split(DockNode& root, const DockPath& source,
                                                  size_t index, const DockPath& target,
                                                  SplitSide side);

// Sets the ratio of the split at `path` (the tree laid out in `root_rect`) so that its seam
// follows the pointer, each child keeping at least `min_extent` pixels (at most half). A
// pointer that is not a number gives an even split. True when the ratio changed.
bool set_split_ratio_at(DockNode& root, const DockPath& path, const PixelRect& root_rect,
                        float x, float y, uint32_t min_extent);

}  // namespace vexa::app
