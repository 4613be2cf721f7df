// The dock layout: the list of shown leaves with their rectangles that the App keeps, and the
// queries over layout and tree that answer which sessions are visible where. Results follow
// the order of the layout entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/model/dock_tree.h"
#include "render/renderer.h"

namespace vexa::app {

struct DockLayoutEntry {
  DockPath path;  // to a leaf
  PixelRect rect;
  friend bool operator==(const DockLayoutEntry&, const DockLayoutEntry&) = default;
};

using render::VisibleSession;

// The terminal pane under a window point: its dock (an entry of the layout), the active tab's
// index there and the cell, by the pane's grid.
struct PaneHit {
  const DockPath& path;
  std::size_t index = 0;
  std::pair<std::uint16_t, std::uint16_t> cell;
};
[[nodiscard]] std::optional<PaneHit> pane_hit_at(std::span<const DockLayoutEntry> layout,
                                                 const DockNode& root, double x, double y);
// The same with the panes' spacing included, as a press takes it: the nearest cell
// (pane_cell_near).
[[nodiscard]] std::optional<PaneHit> pane_press_at(std::span<const DockLayoutEntry> layout,
                                                   const DockNode& root, double x, double y);

// One entry per leaf, depth-first with `first` before `second`, rectangles by `split_rects`.
std::vector<DockLayoutEntry> build_dock_layout(const DockNode& root, const PixelRect& content);

// Entries whose path does not end at a leaf are skipped; a leaf whose `active` is out of range
// is fatal ("active dock session missing").
std::vector<SessionId> collect_visible_session_ids(std::span<const DockLayoutEntry> layout,
                                                   const DockNode& root);
std::vector<VisibleSession> collect_visible_sessions(std::span<const DockLayoutEntry> layout,
                                                     const DockNode& root);

// (path, active) per entry, skipping leaves whose `active` is out of range; an entry whose path
// does not end at a leaf is fatal ("dock path missing").
std::vector<std::pair<DockPath, size_t>> collect_dock_rects(
    std::span<const DockLayoutEntry> layout, const DockNode& root);
// (path, i) for every session of every entry's leaf; fatal as above.
std::vector<std::pair<DockPath, size_t>> collect_dock_sessions(
    std::span<const DockLayoutEntry> layout, const DockNode& root);

std::vector<DockLayoutEntry> clone_dock_layout(std::span<const DockLayoutEntry> layout);
std::vector<DockPath> collect_dock_paths(std::span<const DockLayoutEntry> layout);
// Entries whose path does not end at a leaf are skipped.
std::vector<std::pair<uint64_t, PixelRect>> collect_dock_id_rects(
    std::span<const DockLayoutEntry> layout, const DockNode& root);
std::vector<uint64_t> collect_dock_ids(std::span<const DockLayoutEntry> layout,
                                       const DockNode& root);
// For each (path, index) of `collect_dock_rects` still naming a session, that session's id.
std::vector<SessionId> collect_active_session_ids(
    std::span<const std::pair<DockPath, size_t>> dock_rects, const DockNode& root);

// The divider under a point: the split's path, its divider and its axis.
struct SplitDividerHit {
  DockPath path;
  PixelRect rect;
  SplitAxis axis = SplitAxis::SideBySide;
  friend bool operator==(const SplitDividerHit&, const SplitDividerHit&) = default;
};

// One divider per split, `thickness` across its seam, in pre-order (a split's own divider
// before its children's).
void collect_dividers(const DockNode& node, const PixelRect& rect, uint32_t thickness,
                      std::vector<PixelRect>& out);
// The whole tree's dividers; a thickness of 0 counts as 1.
std::vector<PixelRect> dock_dividers(const DockNode& root, const PixelRect& content,
                                     uint32_t thickness);

// The divider under (x, y) below `node`, whose path is `path`; a split's own divider is found
// before those inside its children. Walks without allocating until it hits.
std::optional<SplitDividerHit> layout_split(const DockNode& node, const PixelRect& rect,
                                            uint32_t thickness, float x, float y,
                                            DockPath& path);

}  // namespace vexa::app
