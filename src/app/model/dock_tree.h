// The dock tree: a binary tree whose splits divide their rectangle between two children by a
// ratio and whose leaves hold ordered tabs (sessions) and the index of the one shown. Paths
// address nodes from the root; `split_rects` is the one geometry rule of the tree.
#pragma once

#include <cstdint>
#include <concepts>
#include <type_traits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/dock_path.h"
#include "app/model/session.h"
#include "render/pixel_math.h"

namespace vexa::app {

using render::PixelRect;

enum class SplitAxis : uint8_t {
  SideBySide = 0,  // divides the width; `first` on the left
  Stacked = 1,     // divides the height; `first` on top
};

struct DockNode;

struct DockLeaf {
  std::vector<Session> sessions;
  std::optional<std::string> name;
  uint64_t id = 0;
  size_t active = 0;

  // Fatal "active dock session missing" when `active` is not below the session count.
  const Session& active_session() const;
  Session& active_session_mut();
};

struct DockSplit {
  std::unique_ptr<DockNode> first;
  std::unique_ptr<DockNode> second;
  float ratio = 0.5f;  // stored as set, read clamped to 0..1
  SplitAxis axis = SplitAxis::SideBySide;
};

struct DockNode {
  std::variant<DockLeaf, DockSplit> node;

  bool is_leaf() const { return std::holds_alternative<DockLeaf>(node); }
  DockLeaf* leaf() { return std::get_if<DockLeaf>(&node); }
  const DockLeaf* leaf() const { return std::get_if<DockLeaf>(&node); }
  DockSplit* split() { return std::get_if<DockSplit>(&node); }
  const DockSplit* split() const { return std::get_if<DockSplit>(&node); }
};

// Every leaf made takes the next value of one process-wide counter that starts at 1, so dock ids
// are never reused and state kept per dock id never follows a dock across a rebuild.
uint64_t next_dock_id();

// A leaf holding one session, `active` 0, no name.
DockNode new_leaf_dock(Session session);
// An empty leaf: the placeholder of tree surgery, or the root of a tree without sessions.
DockNode new_empty_leaf();
DockNode new_split(DockNode first, DockNode second, float ratio, SplitAxis axis);

// The node at the path, or none when the walk meets a leaf early.
const DockNode* node_at_path(const DockNode& root, const DockPath& path);
DockNode* node_at_path(DockNode& root, const DockPath& path);
// The leaf at the path, or none when the path does not end at a leaf.
const DockLeaf* leaf_at_path(const DockNode& root, const DockPath& path);
DockLeaf* leaf_at_path(DockNode& root, const DockPath& path);

size_t count_sessions(const DockNode& root);
// Every session, leaves in depth-first order with `first` before `second`, tabs in order.
template <class Node, class Visit>
  requires std::same_as<std::remove_const_t<Node>, DockNode>
void for_each_session(Node& root, Visit&& visit) {
  if (auto* leaf = root.leaf()) {
    for (auto& session : leaf->sessions) visit(session);
    return;
  }
  using Child = std::conditional_t<std::is_const_v<Node>, const DockNode, DockNode>;
  auto* split = root.split();
  for_each_session(static_cast<Child&>(*split->first), visit);
  for_each_session(static_cast<Child&>(*split->second), visit);
}
std::optional<std::pair<DockPath, size_t>> find_session_path(const DockNode& root, SessionId id);
const Session* find_session_by_id(const DockNode& root, SessionId id);
Session* find_session_by_id_mut(DockNode& root, SessionId id);
DockPath first_leaf_path(const DockNode& root);
// Every session of the tree in the order of `for_each_session`.
std::vector<Session> take_all_sessions(DockNode root);

// A session-free copy of the tree.
struct DockSnapshot;
struct DockSnapshotLeaf {
  std::optional<SessionId> active;
  std::vector<SessionId> sessions;
  std::optional<std::string> name;
  friend bool operator==(const DockSnapshotLeaf&, const DockSnapshotLeaf&) = default;
};
struct DockSnapshotSplit {
  std::unique_ptr<DockSnapshot> first;
  std::unique_ptr<DockSnapshot> second;
  float ratio = 0.5f;  // copied as stored
  SplitAxis axis = SplitAxis::SideBySide;
};
struct DockSnapshot {
  std::variant<DockSnapshotLeaf, DockSnapshotSplit> node;
};

DockSnapshot snapshot_dock_tree(const DockNode& root);

// The split's ratio as read: clamped to 0..1, NaN taken as an even split.
float read_ratio(float ratio);

// Divides a split's rectangle: the first child gets round(ratio * extent), at most the extent;
// the children abut, sums saturating.
std::pair<PixelRect, PixelRect> split_rects(const PixelRect& rect, float ratio, SplitAxis axis);

// The divider of the split at the path, `thickness` pixels across its boundary; none when the
// path does not end at a split.
std::optional<PixelRect> dock_rect_at_path(const DockNode& root, const PixelRect& root_rect,
                                           const DockPath& path, uint32_t thickness);

}  // namespace vexa::app
