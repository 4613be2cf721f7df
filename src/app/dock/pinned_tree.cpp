// The pinned-only view's trees.
#include "app/dock/pinned_tree.h"

#include <algorithm>

namespace vexa::app {
namespace {

// An empty side gives way to the other, and the ratio and axis are then dropped; with both sides
// empty the result is none, which lets a whole subtree vanish on the way up.
std::optional<DockNode> join(std::optional<DockNode> first, std::optional<DockNode> second,
                             float ratio, SplitAxis axis) {
  if (!first) return second;
  if (!second) return first;
  return new_split(std::move(*first), std::move(*second), ratio, axis);
}

// Whether a leaf of the snapshot lists one of the (sorted) pinned identities.
bool holds_pinned(const DockSnapshot& snapshot, const std::vector<std::uint64_t>& pinned) {
  if (const auto* leaf = std::get_if<DockSnapshotLeaf>(&snapshot.node)) {
    return std::any_of(leaf->sessions.begin(), leaf->sessions.end(), [&](SessionId id) {
      return std::binary_search(pinned.begin(), pinned.end(), id.value);
    });
  }
  const auto& split = std::get<DockSnapshotSplit>(snapshot.node);
  return holds_pinned(*split.first, pinned) || holds_pinned(*split.second, pinned);
}

// Walks the snapshot and the live tree in step. The live tree must still have the shape that
// narrowing by these same pins gave it, otherwise ratios would land on the wrong splits.
void carry(DockSnapshot& snapshot, const std::vector<std::uint64_t>& pinned, const DockNode& live) {
  auto* split = std::get_if<DockSnapshotSplit>(&snapshot.node);
  if (split == nullptr) return;
  const bool first = holds_pinned(*split->first, pinned);
  const bool second = holds_pinned(*split->second, pinned);
  // The narrowed tree has no split where only one side holds pins.
  if (first != second) return carry(first ? *split->first : *split->second, pinned, live);
  // Both flags are equal here, so this is the case where neither side holds a pin and the live
  // tree has no split to read.
  if (!first) return;
  const DockSplit* live_split = live.split();
  if (live_split == nullptr) return;
  split->ratio = live_split->ratio;
  carry(*split->first, pinned, *live_split->first);
  carry(*split->second, pinned, *live_split->second);
}

// The first side is listed before the second; refresh_numbers in the pinned view counts sessions
// in this order.
void list_into(const DockSnapshot& snapshot, std::vector<SessionId>& out) {
  if (const auto* leaf = std::get_if<DockSnapshotLeaf>(&snapshot.node)) {
    out.insert(out.end(), leaf->sessions.begin(), leaf->sessions.end());
    return;
  }
  const auto& split = std::get<DockSnapshotSplit>(snapshot.node);
  list_into(*split.first, out);
  list_into(*split.second, out);
}

}  // namespace

// Consumes the tree from the leaves up. A leaf without pins returns none only after its sessions
// have moved to `unpinned`, so the caller has to put that list somewhere or the sessions are lost.
std::optional<DockNode> filter_pinned_tree(DockNode node, std::vector<Session>& unpinned) {
  if (DockSplit* split = node.split()) {
    std::optional<DockNode> first = filter_pinned_tree(std::move(*split->first), unpinned);
    std::optional<DockNode> second = filter_pinned_tree(std::move(*split->second), unpinned);
    return join(std::move(first), std::move(second), split->ratio, split->axis);
  }
  DockLeaf& leaf = *node.leaf();
  // The active tab is remembered by id because indexes shift as unpinned sessions drop out: with
  // A, B, C, C active and only A and C pinned, the index goes from 2 to 1.
  const std::optional<SessionId> active =
      leaf.active < leaf.sessions.size() ? std::optional(leaf.sessions[leaf.active].id) : std::nullopt;
  DockNode kept = new_empty_leaf();
  DockLeaf& out = *kept.leaf();
  for (Session& session : leaf.sessions) {
    session.hidden = !session.pinned;
    if (session.pinned) {
      // The id is compared before the session is moved, and out.sessions.size() is the index it is
      // about to take.
      if (session.id == active) out.active = out.sessions.size();
      out.sessions.push_back(std::move(session));
    } else {
      unpinned.push_back(std::move(session));
    }
  }
  if (out.sessions.empty()) return std::nullopt;
  out.name = std::move(leaf.name);
  return kept;
}

std::optional<DockNode> tree_from_snapshot(const DockSnapshot& snapshot,
                                           std::vector<std::optional<Session>>& pool) {
  if (const auto* split = std::get_if<DockSnapshotSplit>(&snapshot.node)) {
    std::optional<DockNode> first = tree_from_snapshot(*split->first, pool);
    std::optional<DockNode> second = tree_from_snapshot(*split->second, pool);
    return join(std::move(first), std::move(second), split->ratio, split->axis);
  }
  const auto& leaf = std::get<DockSnapshotLeaf>(snapshot.node);
  DockNode built = new_empty_leaf();
  DockLeaf& out = *built.leaf();
  for (SessionId id : leaf.sessions) {
    const auto at = std::find_if(pool.begin(), pool.end(), [&](const std::optional<Session>& s) {
      return s.has_value() && s->id == id;
    });
    // A session closed since the snapshot was taken is skipped; a leaf that loses all of its
    // sessions this way disappears in join.
    if (at == pool.end()) continue;
    // The snapshot names its active tab by id, while the live leaf needs an index, counted here
    // over the sessions actually found.
    if (leaf.active == id) out.active = out.sessions.size();
    out.sessions.push_back(std::move(**at));
    // Moving out of an optional leaves it engaged, so it is reset by hand; otherwise the caller
    // would take the moved-from session for one left over.
    at->reset();
  }
  if (out.sessions.empty()) return std::nullopt;
  out.name = leaf.name;
  return built;
}

// The pins are read from the live tree, so this has to run before any pin is changed or any
// session is taken out of that tree.
void carry_split_ratios(DockSnapshot& snapshot, const DockNode& live) {
  std::vector<std::uint64_t> pinned;
  for_each_session(live, [&](const Session& s) {
    if (s.pinned) pinned.push_back(s.id.value);
  });
  // holds_pinned looks ids up by binary search, which needs them sorted.
  std::sort(pinned.begin(), pinned.end());
  carry(snapshot, pinned, live);
}

std::vector<SessionId> snapshot_sessions(const DockSnapshot& snapshot) {
  std::vector<SessionId> out;
  list_into(snapshot, out);
  return out;
}

bool rename_snapshot_leaf(DockSnapshot& snapshot, SessionId member, const std::optional<std::string>& name) {
  if (auto* leaf = std::get_if<DockSnapshotLeaf>(&snapshot.node)) {
    if (std::find(leaf->sessions.begin(), leaf->sessions.end(), member) == leaf->sessions.end()) return false;
    leaf->name = name;
    return true;
  }
  auto& split = std::get<DockSnapshotSplit>(snapshot.node);
  return rename_snapshot_leaf(*split.first, member, name) || rename_snapshot_leaf(*split.second, member, name);
}

}  // namespace vexa::app
