// Dock tree walks, queries, snapshots and geometry.
#include "app/model/dock_tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/fatal.h"

namespace vexa::app {
namespace {

// Starts at 1, so the first leaf made does not share the 0 that `DockLeaf::id` defaults to.
std::atomic<uint64_t> g_next_dock_id{1};

// One walk serves both the const and the mutable lookups, with `Node` deduced from the root. An
// empty path gives the root itself, and a step that remains when a leaf is reached gives null.
template <class Node>
Node* walk(Node& root, const DockPath& path) {
  Node* node = &root;
  for (uint8_t step : path) {
    auto* split = node->split();
    if (split == nullptr) return nullptr;
    node = step == 0 ? split->first.get() : split->second.get();
  }
  return node;
}

// Depth-first search that builds `path` as it goes. On success the path stays as the answer and
// `index` is set; on failure the path is back to its length at entry and `index` is untouched.
bool find_path(const DockNode& node, SessionId id, DockPath& path, size_t& index) {
  if (const DockLeaf* leaf = node.leaf()) {
    for (size_t i = 0; i < leaf->sessions.size(); ++i) {
      if (leaf->sessions[i].id == id) {
        index = i;
        return true;
      }
    }
    return false;
  }
  const DockSplit* split = node.split();
  path.push_back(0);
  // Returning before the pop is what keeps the steps of the found leaf.
  if (find_path(*split->first, id, path, index)) return true;
  path.back() = 1;
  if (find_path(*split->second, id, path, index)) return true;
  path.pop_back();
  return false;
}

void take_into(DockNode& node, std::vector<Session>& out) {
  if (DockLeaf* leaf = node.leaf()) {
    for (Session& session : leaf->sessions) out.push_back(std::move(session));
    // Moving the sessions out leaves moved-from elements behind; clearing drops them, so the leaf
    // counts as empty.
    leaf->sessions.clear();
    return;
  }
  DockSplit* split = node.split();
  take_into(*split->first, out);
  take_into(*split->second, out);
}

}  // namespace

const Session& DockLeaf::active_session() const {
  if (active >= sessions.size()) base::fatal("active dock session missing");
  return sessions[active];
}

Session& DockLeaf::active_session_mut() {
  if (active >= sessions.size()) base::fatal("active dock session missing");
  return sessions[active];
}

// `fetch_add` returns the value before the addition, so the first id is 1, and leaves made on
// different threads still get distinct ids.
uint64_t next_dock_id() { return g_next_dock_id.fetch_add(1, std::memory_order_seq_cst); }

DockNode new_leaf_dock(Session session) {
  DockLeaf leaf;
  leaf.sessions.push_back(std::move(session));
  leaf.id = next_dock_id();
  return DockNode{std::move(leaf)};
}

DockNode new_empty_leaf() {
  DockLeaf leaf;
  leaf.id = next_dock_id();
  return DockNode{std::move(leaf)};
}

// Both children are set here, and the walks dereference them unchecked, so a split must never be
// left with a null child. The nodes move to the heap, so pointers to the arguments do not lead to
// the new children. The ratio is kept unclamped; `read_ratio` limits it at each use.
DockNode new_split(DockNode first, DockNode second, float ratio, SplitAxis axis) {
  DockSplit split;
  split.first = std::make_unique<DockNode>(std::move(first));
  split.second = std::make_unique<DockNode>(std::move(second));
  split.ratio = ratio;
  split.axis = axis;
  return DockNode{std::move(split)};
}

const DockNode* node_at_path(const DockNode& root, const DockPath& path) {
  return walk(root, path);
}

DockNode* node_at_path(DockNode& root, const DockPath& path) { return walk(root, path); }

const DockLeaf* leaf_at_path(const DockNode& root, const DockPath& path) {
  const DockNode* node = walk(root, path);
  return node == nullptr ? nullptr : node->leaf();
}

DockLeaf* leaf_at_path(DockNode& root, const DockPath& path) {
  DockNode* node = walk(root, path);
  return node == nullptr ? nullptr : node->leaf();
}

size_t count_sessions(const DockNode& root) {
  if (const DockLeaf* leaf = root.leaf()) return leaf->sessions.size();
  const DockSplit* split = root.split();
  return count_sessions(*split->first) + count_sessions(*split->second);
}

std::optional<std::pair<DockPath, size_t>> find_session_path(const DockNode& root, SessionId id) {
  DockPath path;
  size_t index = 0;
  if (!find_path(root, id, path, index)) return std::nullopt;
  return std::pair{std::move(path), index};
}

// `for_each_session` cannot stop early, so the null test keeps the first match and the rest of the
// tree is still visited.
const Session* find_session_by_id(const DockNode& root, SessionId id) {
  const Session* found = nullptr;
  for_each_session(root, [&](const Session& s) {
    if (found == nullptr && s.id == id) found = &s;
  });
  return found;
}

Session* find_session_by_id_mut(DockNode& root, SessionId id) {
  Session* found = nullptr;
  for_each_session(root, [&](Session& s) {
    if (found == nullptr && s.id == id) found = &s;
  });
  return found;
}

// For a root that is a leaf the loop does not run and the path is empty, which addresses the root.
DockPath first_leaf_path(const DockNode& root) {
  DockPath path;
  const DockNode* node = &root;
  while (const DockSplit* split = node->split()) {
    path.push_back(0);
    node = split->first.get();
  }
  return path;
}

// Takes the tree by value: a caller moves it in, and the emptied nodes are destroyed on return.
std::vector<Session> take_all_sessions(DockNode root) {
  std::vector<Session> out;
  take_into(root, out);
  return out;
}

DockSnapshot snapshot_dock_tree(const DockNode& root) {
  if (const DockLeaf* leaf = root.leaf()) {
    DockSnapshotLeaf snap;
    for (const Session& s : leaf->sessions) snap.sessions.push_back(s.id);
    // An `active` out of range leaves the snapshot's active id unset instead of being fatal, so
    // empty leaves can be copied. The dock id is not carried over.
    if (leaf->active < leaf->sessions.size()) snap.active = leaf->sessions[leaf->active].id;
    snap.name = leaf->name;
    return DockSnapshot{std::move(snap)};
  }
  const DockSplit* split = root.split();
  DockSnapshotSplit snap;
  snap.first = std::make_unique<DockSnapshot>(snapshot_dock_tree(*split->first));
  snap.second = std::make_unique<DockSnapshot>(snapshot_dock_tree(*split->second));
  snap.ratio = split->ratio;
  snap.axis = split->axis;
  return DockSnapshot{std::move(snap)};
}

float read_ratio(float ratio) {
  // Must come before the clamp: comparisons with NaN are false, so `std::clamp` would hand it
  // back. Infinities need no such care and end at 0 or 1.
  if (std::isnan(ratio)) return 0.5f;
  return std::clamp(ratio, 0.0f, 1.0f);
}

std::pair<PixelRect, PixelRect> split_rects(const PixelRect& rect, float ratio, SplitAxis axis) {
  const uint32_t extent = axis == SplitAxis::SideBySide ? rect.width : rect.height;
  // An extent of 101 at 0.5 gives 50.5, rounded to 51, which leaves 50 for the second child. The
  // cap matters for large extents, as a float holds whole numbers exactly just up to 2^24:
  // 16777219 becomes 16777220, and at ratio 1 the first child would overrun its parent.
  const uint32_t f = std::min(render::round_to_u32(read_ratio(ratio) * static_cast<float>(extent)),
                              extent);
  if (axis == SplitAxis::SideBySide) {
    return {PixelRect{rect.x, rect.y, f, rect.height},
            PixelRect{render::sat_add(rect.x, f), rect.y, render::sat_sub(rect.width, f),
                      rect.height}};
  }
  return {PixelRect{rect.x, rect.y, rect.width, f},
          PixelRect{rect.x, render::sat_add(rect.y, f), rect.width,
                    render::sat_sub(rect.height, f)}};
}

// Narrows the rectangle with the same `split_rects` as the layout, so the divider falls on the
// seam between the laid-out children. For a root of 100x50 split evenly, path {1} leads to {50, 0,
// 50, 50}; if that is stacked evenly, its seam is at 25 and a thickness of 4 starts at 23.
std::optional<PixelRect> dock_rect_at_path(const DockNode& root, const PixelRect& root_rect,
                                           const DockPath& path, uint32_t thickness) {
  const DockNode* node = &root;
  PixelRect rect = root_rect;
  for (uint8_t step : path) {
    const DockSplit* split = node->split();
    if (split == nullptr) return std::nullopt;
    const auto [first, second] = split_rects(rect, split->ratio, split->axis);
    rect = step == 1 ? second : first;
    node = step == 1 ? split->second.get() : split->first.get();
  }
  // The walk may end on a leaf, which has no divider.
  const DockSplit* split = node->split();
  if (split == nullptr) return std::nullopt;
  const auto [first, second] = split_rects(rect, split->ratio, split->axis);
  const uint32_t half = thickness / 2;
  if (split->axis == SplitAxis::SideBySide) {
    return PixelRect{render::sat_sub(render::sat_add(rect.x, first.width), half), rect.y,
                     thickness, rect.height};
  }
  return PixelRect{rect.x, render::sat_sub(render::sat_add(rect.y, first.height), half),
                   rect.width, thickness};
}

}  // namespace vexa::app
