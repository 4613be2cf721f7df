// Dock tree surgery.
#include "app/dock/dock_surgery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vexa::app {
namespace {

// Takes the whole tree out of `root`, leaving a placeholder leaf for the length of one
// operation.
DockNode take_tree(DockNode& root) { return std::exchange(root, new_empty_leaf()); }

// `prune_empty_leaf` consumes the tree it is given, so the root is taken out and written back.
// When the root itself was the empty leaf, nothing comes back and a new empty leaf stands in,
// which keeps `root` a usable node.
void prune_in_place(DockNode& root, const DockPath& path) {
  std::optional<DockNode> pruned = prune_empty_leaf(take_tree(root), path);
  root = pruned ? std::move(*pruned) : new_empty_leaf();
}

// Where the target leaf will be once the source leaf, emptied by the move, is pruned. The tab
// cannot go back to a pruned source, so a target that is not a leaf now refuses the move
// before anything is taken out.
std::optional<DockPath> target_after_source_prune(const DockNode& root, const DockPath& source,
                                                  const DockPath& target) {
  if (leaf_at_path(root, target) == nullptr) return std::nullopt;
  return path_after_prune(target, source);
}

}  // namespace

// `index` must be below the session count; the callers check it. The same session stays active if
// it is still there: with tabs 1 2 3 and index 2 active, removing index 1 makes index 1 active,
// still session 3. If the active tab goes, the one that slides into its place becomes active, or
// the new last one.
Session remove_session_at(DockLeaf& leaf, size_t index) {
  const size_t count = leaf.sessions.size();
  Session session = std::move(leaf.sessions[index]);
  leaf.sessions.erase(leaf.sessions.begin() + static_cast<std::ptrdiff_t>(index));
  const size_t active = leaf.active;
  // Handled first because `count - 2` below would wrap around for a single tab.
  if (count == 1) {
    leaf.active = 0;
  } else if (index < active) {
    leaf.active = active - 1;
  } else if (active >= count - 1) {
    leaf.active = count - 2;
  }
  return session;
}

void insert_session_at(DockLeaf& leaf, size_t index, Session session) {
  const size_t at = std::min(index, leaf.sessions.size());
  leaf.sessions.insert(leaf.sessions.begin() + static_cast<std::ptrdiff_t>(at), std::move(session));
  leaf.active = at;
}

// Nothing is touched until the target is known to be a leaf, so on refusal the caller gets its
// session back with the tree unchanged.
std::optional<Session> split_dock(DockNode& root, const DockPath& target, SplitSide side,
                                  Session session) {
  DockNode* node = node_at_path(root, target);
  if (node == nullptr || !node->is_leaf()) return session;
  // The leaf's contents are moved out and the split is written into the same node, so the parent's
  // pointer to it stays valid.
  DockNode old_leaf = std::exchange(*node, new_empty_leaf());
  DockNode new_leaf = new_leaf_dock(std::move(session));
  // Relies on the order of SplitSide: Left and Right come before Top and Bottom.
  const SplitAxis axis = side >= SplitSide::Top ? SplitAxis::Stacked : SplitAxis::SideBySide;
  const bool new_first = side == SplitSide::Left || side == SplitSide::Top;
  *node = new_first ? new_split(std::move(new_leaf), std::move(old_leaf), 0.5f, axis)
                    : new_split(std::move(old_leaf), std::move(new_leaf), 0.5f, axis);
  return std::nullopt;
}

// Walks down one step per call and hands back what should stand at this position. None tells the
// caller one level up that its child vanished. A path that ends at a split, at a leaf with
// sessions or below a leaf prunes nothing.
std::optional<DockNode> prune_empty_leaf(DockNode node, const DockPath& path) {
  if (path.empty()) {
    const DockLeaf* leaf = node.leaf();
    if (leaf != nullptr && leaf->sessions.empty()) return std::nullopt;
    return node;
  }
  DockSplit* split = node.split();
  if (split == nullptr) return node;
  const DockPath rest(path.begin() + 1, path.end());
  std::unique_ptr<DockNode>& child = path[0] == 0 ? split->first : split->second;
  std::unique_ptr<DockNode>& other = path[0] == 0 ? split->second : split->first;
  // The child is moved from here, so both ways on deal with it: it is refilled with the result, or
  // this split is dropped and the sibling handed up in its place.
  std::optional<DockNode> pruned = prune_empty_leaf(std::move(*child), rest);
  if (!pruned) return std::move(*other);
  *child = std::move(*pruned);
  return node;
}

bool rebuild_dock_tree(DockNode& root, const DockPath& path) {
  if (path.empty()) {
    const DockLeaf* leaf = root.leaf();
    return leaf != nullptr && !leaf->sessions.empty();
  }
  prune_in_place(root, path);
  return true;
}

// Pruning removes one level for everything below the pruned leaf's sibling, so that step is cut
// from the path. With {1, 0} pruned, d is 1, and a target {1, 1, 0} becomes {1, 0}.
std::optional<DockPath> path_after_prune(const DockPath& target, const DockPath& pruned) {
  if (target == pruned) return std::nullopt;
  if (pruned.empty()) return target;
  const size_t d = pruned.size() - 1;
  // The size test comes first because the comparison and `target[d]` read that far into the
  // target. A shorter target is at or above the dissolved split, or on another branch, and keeps
  // its path.
  if (target.size() > d && std::equal(pruned.begin(), pruned.begin() + d, target.begin()) &&
      target[d] != pruned[d]) {
    DockPath moved = target;
    moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(d));
    return moved;
  }
  return target;
}

std::optional<DockPath> move_session(DockNode& root, const DockPath& source, size_t index,
                                     const DockPath& target, size_t target_index) {
  if (source == target) {
    DockLeaf* leaf = leaf_at_path(root, source);
    if (leaf == nullptr) return std::nullopt;
    const size_t count = leaf->sessions.size();
    if (index >= count) return std::nullopt;
    // The target index counts the tabs before the removal, so a place after the moved tab shifts
    // down by one. Of three tabs, moving index 0 to 3 lands at 2. Moving index 1 to 1 or 2 both
    // mean its present place, and nothing moves.
    size_t place = std::min(target_index, count);
    if (index < place) --place;
    if (place == index) return std::nullopt;
    Session session = remove_session_at(*leaf, index);
    insert_session_at(*leaf, place, std::move(session));
    return source;
  }
  DockLeaf* from = leaf_at_path(root, source);
  if (from == nullptr || index >= from->sessions.size()) return std::nullopt;
  // Read before the removal, since the tab count changes with it. A source that loses its only tab
  // disappears, and the target's path may change with it.
  const bool prunes = from->sessions.size() == 1;
  DockPath adjusted = target;
  if (prunes) {
    std::optional<DockPath> after = target_after_source_prune(root, source, target);
    if (!after) return std::nullopt;
    adjusted = std::move(*after);
  }
  Session session = remove_session_at(*from, index);
  if (prunes) prune_in_place(root, source);
  // Looked up again in the tree as it is now: pruning moves nodes about, so neither `from` nor the
  // unadjusted target may be used after it.
  if (DockLeaf* to = leaf_at_path(root, adjusted)) {
    insert_session_at(*to, target_index, std::move(session));
    return adjusted;
  }
  // The target did not resolve and the source leaf was kept: the tab goes back.
  insert_session_at(*leaf_at_path(root, source), index, std::move(session));
  return std::nullopt;
}

std::optional<DockPath> move_session_to_new_split(DockNode& root, const DockPath& source,
                                                  size_t index, const DockPath& target,
                                                  SplitSide side) {
  DockLeaf* from = leaf_at_path(root, source);
  if (from == nullptr) return std::nullopt;
  const size_t count = from->sessions.size();
  if (index >= count) return std::nullopt;
  // A move within one dock does not prune: with one tab it is refused below, and with more the
  // source keeps some.
  const bool prunes = count == 1 && target != source;
  DockPath adjusted = target;
  if (target == source) {
    // A dock's only tab cannot split its own dock.
    if (count < 2) return std::nullopt;
  } else if (prunes) {
    std::optional<DockPath> after = target_after_source_prune(root, source, target);
    if (!after) return std::nullopt;
    adjusted = std::move(*after);
  }
  Session session = remove_session_at(*from, index);
  if (prunes) prune_in_place(root, source);
  // An empty result means success here; a session in it means the target was not a leaf.
  std::optional<Session> back = split_dock(root, adjusted, side, std::move(session));
  if (!back) {
    // The target's node is now the split, so the new leaf is one step further down: splitting {0}
    // on the right gives {0, 1}.
    adjusted.push_back(side == SplitSide::Left || side == SplitSide::Top ? 0 : 1);
    return adjusted;
  }
  // The source path still holds here: a move that prunes has already checked that its target is a
  // leaf, so a session comes back only when the source was kept.
  insert_session_at(*leaf_at_path(root, source), index, std::move(*back));
  return std::nullopt;
}

bool set_split_ratio_at(DockNode& root, const DockPath& path, const PixelRect& root_rect,
                        float x, float y, uint32_t min_extent) {
  DockNode* node = &root;
  PixelRect rect = root_rect;
  // Follows the path while narrowing the area to the chosen child, using the current ratios, so
  // that the pointer is measured against the part of the dock this split really covers.
  for (uint8_t step : path) {
    DockSplit* split = node->split();
    if (split == nullptr) return false;
    const auto [first, second] = split_rects(rect, split->ratio, split->axis);
    rect = step != 0 ? second : first;
    node = step != 0 ? split->second.get() : split->first.get();
  }
  DockSplit* split = node->split();
  if (split == nullptr) return false;
  const bool across = split->axis == SplitAxis::SideBySide;
  // At least 1, so that an area without width or height does not divide by zero.
  const float extent = static_cast<float>(std::max<uint32_t>(across ? rect.width : rect.height, 1));
  // The cap at half keeps the lower limit from passing the upper one, which std::clamp does not
  // allow. A minimum of 8 in 10 pixels gives 0.5 for both.
  const float least = std::min(static_cast<float>(min_extent) / extent, 0.5f);
  const float pointer = across ? x - static_cast<float>(rect.x) : y - static_cast<float>(rect.y);
  // Tested before the clamp, because comparisons with NaN are false and std::clamp would let it
  // through into the ratio.
  const float wanted =
      std::isnan(pointer) ? 0.5f : std::clamp(pointer / extent, least, 1.0f - least);
  // A change below the float epsilon counts as none, so rounding in the division does not report a
  // move.
  if (std::fabs(wanted - split->ratio) < std::numeric_limits<float>::epsilon()) return false;
  split->ratio = wanted;
  return true;
}

}  // namespace vexa::app
