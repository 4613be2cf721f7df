// Dock layout queries.
#include "app/model/dock_layout.h"

#include <algorithm>

#include "app/model/pane_selection.h"
#include "base/fatal.h"
#include "render/hit_rects.h"

namespace vexa::app {

namespace {

// Shared search behind `pane_hit_at` and `pane_press_at`, which differ just in the `cell_of` they
// pass. Entries are tried in layout order and the first whose shown tab yields a cell wins. The
// result refers to that entry's path instead of copying it, so it must not outlive the layout or
// be kept while the layout is rebuilt.
template <typename CellOf>
std::optional<PaneHit> pane_hit(std::span<const DockLayoutEntry> layout, const DockNode& root,
                                double x, double y, CellOf cell_of) {
  // Walks the layout itself: a pointer move allocates nothing.
  for (const DockLayoutEntry& entry : layout) {
    const DockLeaf* leaf = leaf_at_path(root, entry.path);
    // A path that no longer ends at a leaf and an `active` out of range are both passed over,
    // where `active_session()` would be fatal. An empty leaf falls under the second test: `active`
    // 0 is not below a size of 0.
    if (leaf == nullptr || leaf->active >= leaf->sessions.size()) continue;
    if (const auto cell = cell_of(leaf->sessions[leaf->active].pane_layout, x, y)) {
      return PaneHit{entry.path, leaf->active, *cell};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PaneHit> pane_hit_at(std::span<const DockLayoutEntry> layout, const DockNode& root,
                                   double x, double y) {
  return pane_hit(layout, root, x, y, pane_cell_at);
}

std::optional<PaneHit> pane_press_at(std::span<const DockLayoutEntry> layout, const DockNode& root,
                                     double x, double y) {
  return pane_hit(layout, root, x, y, pane_cell_near);
}

namespace {

// `path` is one scratch buffer for the whole recursion: each leaf copies it into its entry, and
// every call leaves it as it found it. An even side-by-side root of 200x100 gives {0} the
// rectangle {0, 0, 100, 100} and hands {100, 0, 100, 100} to the walk below {1}.
void layout_into(const DockNode& node, const PixelRect& rect, DockPath& path,
                 std::vector<DockLayoutEntry>& out) {
  const DockSplit* split = node.split();
  if (split == nullptr) {
    out.push_back({path, rect});
    return;
  }
  const auto [first, second] = split_rects(rect, split->ratio, split->axis);
  path.push_back(0);
  layout_into(*split->first, first, path, out);
  // Rewrites the step pushed for the first child; pushing again would make the second child's path
  // one level too deep.
  path.back() = 1;
  layout_into(*split->second, second, path, out);
  path.pop_back();
}

// The strict form of `leaf_at_path`, for queries that take a stale layout as a broken invariant.
// `base::fatal` ends the process, so the dereference below is not reached with null.
const DockLeaf& required_leaf(const DockNode& root, const DockPath& path) {
  const DockLeaf* leaf = leaf_at_path(root, path);
  if (leaf == nullptr) base::fatal("dock path missing");
  return *leaf;
}

// The divider across the seam of a split laid out in `rect`.
PixelRect divider_rect(const PixelRect& rect, const PixelRect& second, SplitAxis axis,
                       uint32_t thickness) {
  // Integer half: a thickness of 1 gives 0, so the divider starts right at the seam, while 4 at
  // seam 50 covers 48 to 51. The subtraction saturates, so a seam at 1 with half 2 starts at 0 and
  // keeps its full thickness.
  const uint32_t half = thickness / 2;
  if (axis == SplitAxis::SideBySide) {
    return {render::sat_sub(second.x, half), rect.y, thickness, rect.height};
  }
  return {rect.x, render::sat_sub(second.y, half), rect.width, thickness};
}


}  // namespace

// Dividers lie over the children and take no room from them: the recursion passes on the plain
// `split_rects` halves, so panes keep the rectangles that `build_dock_layout` gives them.
void collect_dividers(const DockNode& node, const PixelRect& rect, uint32_t thickness,
                      std::vector<PixelRect>& out) {
  const DockSplit* split = node.split();
  if (split == nullptr) return;
  const auto [first, second] = split_rects(rect, split->ratio, split->axis);
  out.push_back(divider_rect(rect, second, split->axis, thickness));
  collect_dividers(*split->first, first, thickness, out);
  collect_dividers(*split->second, second, thickness, out);
}

std::vector<PixelRect> dock_dividers(const DockNode& root, const PixelRect& content,
                                     uint32_t thickness) {
  std::vector<PixelRect> out;
  // The minimum of 1 is applied here alone; `collect_dividers` and `layout_split` use the
  // thickness as given.
  collect_dividers(root, content, std::max<uint32_t>(thickness, 1), out);
  return out;
}

std::optional<SplitDividerHit> layout_split(const DockNode& node, const PixelRect& rect,
                                            uint32_t thickness, float x, float y,
                                            DockPath& path) {
  const DockSplit* split = node.split();
  if (split == nullptr) return std::nullopt;
  const auto [first, second] = split_rects(rect, split->ratio, split->axis);
  const PixelRect divider = divider_rect(rect, second, split->axis, thickness);
  // Testing before the descent lets the outer divider win where an inner one runs into it. The hit
  // takes its own copy of `path`, which the callers up the recursion go on to change.
  if (render::rect_contains(divider, x, y)) return SplitDividerHit{path, divider, split->axis};
  path.push_back(0);
  auto hit = layout_split(*split->first, first, thickness, x, y, path);
  // The second child is searched just when the first has no hit, with the last step switched from
  // 0 to 1.
  if (!hit) {
    path.back() = 1;
    hit = layout_split(*split->second, second, thickness, x, y, path);
  }
  // Runs on a hit as well, so the caller gets its `path` back unchanged either way.
  path.pop_back();
  return hit;
}

std::vector<DockLayoutEntry> build_dock_layout(const DockNode& root, const PixelRect& content) {
  std::vector<DockLayoutEntry> out;
  DockPath path;
  layout_into(root, content, path, out);
  return out;
}

// An empty leaf is fatal here too, since it has no active session, yet `build_dock_layout` makes
// an entry for it. Callers therefore need every leaf in the layout to hold a session.
std::vector<SessionId> collect_visible_session_ids(std::span<const DockLayoutEntry> layout,
                                                   const DockNode& root) {
  std::vector<SessionId> out;
  for (const DockLayoutEntry& entry : layout) {
    if (const DockLeaf* leaf = leaf_at_path(root, entry.path)) {
      out.push_back(leaf->active_session().id);
    }
  }
  return out;
}

std::vector<VisibleSession> collect_visible_sessions(std::span<const DockLayoutEntry> layout,
                                                     const DockNode& root) {
  std::vector<VisibleSession> out;
  for (const DockLayoutEntry& entry : layout) {
    if (const DockLeaf* leaf = leaf_at_path(root, entry.path)) {
      const Session& session = leaf->active_session();
      out.push_back({session.pane_layout, leaf->id, session.id});
    }
  }
  return out;
}

// The pairs are positions, not identities: closing a tab or reshaping the tree can make one name
// another session or none. `collect_active_session_ids` checks them again for that reason.
std::vector<std::pair<DockPath, size_t>> collect_dock_rects(
    std::span<const DockLayoutEntry> layout, const DockNode& root) {
  std::vector<std::pair<DockPath, size_t>> out;
  for (const DockLayoutEntry& entry : layout) {
    const DockLeaf& leaf = required_leaf(root, entry.path);
    if (leaf.active < leaf.sessions.size()) out.emplace_back(entry.path, leaf.active);
  }
  return out;
}

std::vector<std::pair<DockPath, size_t>> collect_dock_sessions(
    std::span<const DockLayoutEntry> layout, const DockNode& root) {
  std::vector<std::pair<DockPath, size_t>> out;
  for (const DockLayoutEntry& entry : layout) {
    const size_t n = required_leaf(root, entry.path).sessions.size();
    for (size_t i = 0; i < n; ++i) out.emplace_back(entry.path, i);
  }
  return out;
}

// The braces pick the iterator-range constructor, because a span's iterator does not convert to an
// entry. Each entry's path is copied, so the result is independent of the source.
std::vector<DockLayoutEntry> clone_dock_layout(std::span<const DockLayoutEntry> layout) {
  return {layout.begin(), layout.end()};
}

std::vector<DockPath> collect_dock_paths(std::span<const DockLayoutEntry> layout) {
  std::vector<DockPath> out;
  out.reserve(layout.size());
  for (const DockLayoutEntry& entry : layout) out.push_back(entry.path);
  return out;
}

// The id is stored in the leaf, so unlike a path it still names the leaf after the tree around it
// changes, as long as the leaf itself is kept.
std::vector<std::pair<uint64_t, PixelRect>> collect_dock_id_rects(
    std::span<const DockLayoutEntry> layout, const DockNode& root) {
  std::vector<std::pair<uint64_t, PixelRect>> out;
  for (const DockLayoutEntry& entry : layout) {
    if (const DockLeaf* leaf = leaf_at_path(root, entry.path)) {
      out.emplace_back(leaf->id, entry.rect);
    }
  }
  return out;
}

std::vector<uint64_t> collect_dock_ids(std::span<const DockLayoutEntry> layout,
                                       const DockNode& root) {
  std::vector<uint64_t> out;
  for (const DockLayoutEntry& entry : layout) {
    if (const DockLeaf* leaf = leaf_at_path(root, entry.path)) out.push_back(leaf->id);
  }
  return out;
}

std::vector<SessionId> collect_active_session_ids(
    std::span<const std::pair<DockPath, size_t>> dock_rects, const DockNode& root) {
  std::vector<SessionId> out;
  for (const auto& [path, index] : dock_rects) {
    const DockLeaf* leaf = leaf_at_path(root, path);
    // Reads the tab at the recorded index, not at the leaf's present `active`, so a tab switch
    // since `collect_dock_rects` does not change which position is looked up.
    if (leaf != nullptr && index < leaf->sessions.size()) out.push_back(leaf->sessions[index].id);
  }
  return out;
}

}  // namespace vexa::app
