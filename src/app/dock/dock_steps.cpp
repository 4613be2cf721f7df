// Dock tree steps of opening, closing and cycling tabs.
#include "app/dock/dock_steps.h"

#include "app/dock/dock_surgery.h"

namespace vexa::app {

LaunchPlacement launch_placement(const DockNode& root, const DockPath& focused,
                                 const LaunchRequest& request) {
  if (std::holds_alternative<FocusedDock>(request.dock_target)) {
    const DockLeaf* leaf = leaf_at_path(root, focused);
    // The bounds check also covers an empty leaf, where no index is valid and there is no tab to
    // replace.
    if (leaf != nullptr && leaf->active < leaf->sessions.size()) {
      return ReplaceAt{focused, leaf->active};
    }
    return Nowhere{};
  }
  const auto* path = std::get_if<DockPath>(&request.dock_target);
  if (path == nullptr) return Nowhere{};
  const DockLeaf* leaf = leaf_at_path(root, *path);
  if (leaf == nullptr) return Nowhere{};
  // The home page gives way just when it is alone; beside other tabs it stays and the session is
  // added.
  if (leaf->sessions.size() == 1 && leaf->sessions[0].kind == SessionKind::Home)
    return ReplaceAt{*path, 0};
  return AddTabAt{*path};
}

// `path` works as a stack during the depth-first search: a step is pushed on the way down,
// switched from 0 to 1 for the second child, and popped when both fail. On success the steps are
// left in place, so they form the route.
bool find_first_nonempty_leaf(const DockNode& node, DockPath& path) {
  if (const DockLeaf* leaf = node.leaf()) return !leaf->sessions.empty();
  const DockSplit* split = node.split();
  path.push_back(0);
  if (find_first_nonempty_leaf(*split->first, path)) return true;
  path.back() = 1;
  if (find_first_nonempty_leaf(*split->second, path)) return true;
  path.pop_back();
  return false;
}

std::optional<DockPath> first_nonempty_leaf_path(const DockNode& root) {
  DockPath path;
  if (find_first_nonempty_leaf(root, path)) return path;
  return std::nullopt;
}

TabRemoval close_session_at(DockNode& root, const DockPath& path, std::size_t index) {
  DockLeaf* leaf = leaf_at_path(root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return {TabRemoval::NotFound{}};
  // Counted over the whole tree and before anything is removed, so a refusal leaves the tree as it
  // was. Empty leaves do not add to the count.
  if (count_sessions(root) == 1) {
    if (leaf->sessions[index].kind != SessionKind::Browser) return {TabRemoval::LastSession{}};
    return {TabRemoval::ReplaceLast{path, index, LaunchRequest{}}};
  }
  // The removed session is dropped here; the App gives its memory back after the next frame.
  (void)remove_session_at(*leaf, index);
  if (!leaf->sessions.empty()) return {TabRemoval::Removed{path, false}};
  // Pruning lifts the sibling into the parent's place, so paths taken earlier may now name other
  // nodes. The focus is therefore looked up in the rebuilt tree.
  rebuild_dock_tree(root, path);
  if (std::optional<DockPath> focus = first_nonempty_leaf_path(root)) {
    return {TabRemoval::Removed{std::move(*focus), true}};
  }
  return {TabRemoval::NotFound{}};
}

std::optional<TabPosition> LeafTabWalk::next() {
  // An empty or reversed range yields nothing, and once the end is reached further calls keep
  // answering none.
  if (next_ >= end_) return std::nullopt;
  return TabPosition{path_, next_++};
}

}  // namespace vexa::app
