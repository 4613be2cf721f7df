// The pointer on the docks: a press on the window's own edge resizes the window, on a divider
// drags it, on a tab presses it; a pressed tab dragged far enough follows the pointer, showing
// where it would land (a marker in a strip, the compass over a dock's body), and the release
// drops it there. Nothing here allocates while the preview stays the same.
#include <cmath>

#include "app/app.h"
#include "app/close_prompts.h"
#include "render/drag_ghost.h"
#include "render/tab_drag_geometry.h"
#include "render/hit_rects.h"

namespace vexa::app {
namespace {

// What the preview would be, borrowing the target's path from the layout.
struct DropFacts {
  // Points into the dock layout and is valid only while that layout stands; the stored preview
  // gets a copy of the path instead. Null means that a release here would move nothing.
  const DockPath* target = nullptr;
  // Chooses which of the next two fields counts: the side for a split, the index for a place among
  // the tabs.
  bool split = false;
  SplitSide side = SplitSide::Left;
  std::size_t index = 0;
  ZoneButtons zones;
  std::optional<PixelRect> preview;
  std::optional<PixelRect> marker;
};

// Compares only what counts for the drop. Without a target, side and index are ignored; with one,
// a split compares the side and a tab drop the index. A leftover index of 3 beside a split to the
// left therefore causes no redraw.
bool same_drop(const TabDropPreview& stored, const DropFacts& f) {
  if (stored.target.has_value() != (f.target != nullptr)) return false;
  if (f.target != nullptr && *stored.target != *f.target) return false;
  if (f.target != nullptr && stored.split != f.split) return false;
  if (f.target != nullptr && (f.split ? stored.side != f.side : stored.index != f.index)) {
    return false;
  }
  return stored.zones == f.zones && stored.preview == f.preview && stored.marker == f.marker;
}


render::DropIndicator indicator_of(const TabDropPreview& p) {
  render::DropIndicator out;
  for (std::uint8_t i = 0; i < p.zones.count; ++i) {
    const ZoneButton& b = p.zones.buttons[i];
    out.tiles.push_back({b.rect, static_cast<std::uint8_t>(b.zone), b.highlighted});
    out.obstacles.push_back(b.rect);
  }
  // At most one of these two is set: the landing area for a compass zone, the marker for a place
  // in a strip.
  out.landing = p.preview;
  out.marker = p.marker;
  return out;
}

// The session's tab as its strip was last laid out; found without building a path, since this
// runs on every pointer move of a drag.
const render::TabBarTab* shown_tab(
    const std::vector<std::pair<DockPath, render::TabBarLayout>>& layouts, const DockNode& root,
    SessionId id) {
  for (const auto& [path, layout] : layouts) {
    // The strips were laid out earlier than this call, so a path may no longer lead to a leaf and
    // a slot may lie past its sessions. Both are checked before use.
    const DockLeaf* leaf = leaf_at_path(root, path);
    if (leaf == nullptr) continue;
    for (const render::TabBarTab& t : layout.tabs) {
      // The slot is the index into the leaf's sessions, which can differ from the position in the
      // strip because hidden tabs are not drawn. The returned pointer is into the layouts and
      // lasts only until they are rebuilt.
      if (t.slot < leaf->sessions.size() && leaf->sessions[t.slot].id == id) return &t;
    }
  }
  return nullptr;
}

}  // namespace

// True means the event was used up here; nullopt leaves it to the caller's other handling.
std::optional<bool> App::dock_pointer(const PointerSample::Pointer& pointer) {
  const auto x = pointer.position ? static_cast<float>(pointer.position->x) : 0.0f;
  const auto y = pointer.position ? static_cast<float>(pointer.position->y) : 0.0f;
  switch (pointer.action) {
    case PointerAction::Pressed: {
      if (auto* move = std::get_if<TabMove>(&docking_.gesture)) {
        // The press arms the move and goes nowhere else.
        if (pointer.button.code != 0 || !pointer.position) return true;
        // From here on the next left release drops the tab. The preview is brought to the press
        // point first, so a press and release without a move between them drops where the press
        // was.
        move->armed = true;
        drag_tab_to(move->session, x, y);
        return true;
      }
      if (pointer.button.code != 0 || !pointer.position) return std::nullopt;
      // 255 stands for no edge. The window's edge is asked before the dividers, so it wins where
      // the two meet.
      if (const std::uint8_t edge = window_edge_at(x, y); edge != 255) {
        window_->begin_resize_drag(static_cast<ResizeEdge>(edge));
        return true;
      }
      PressTarget target = hit_test(x, y, false);
      auto* hit = std::get_if<PressTarget::Divider>(&target.value);
      if (hit == nullptr) return std::nullopt;
      // The path is copied before the next line moves the divider out of the hit; swapping the two
      // would read a moved-from path.
      docking_.gesture = DividerDrag{hit->divider.path};
      docking_.hovered_divider = std::move(hit->divider);
      upload_dividers();
      update_cursor(x, y);
      mark_redraw();
      return true;
    }
    case PointerAction::Moved:
      if (!pointer.position) return std::nullopt;
      // Hover and cursor are updated only while no gesture takes the motion.
      if (dock_pointer_motion(x, y)) return true;
      update_divider_hover(x, y);
      update_chrome_hover(x, y);
      update_cursor(x, y);
      return std::nullopt;
    case PointerAction::Released:
      if (pointer.button.code != 0) return std::nullopt;
      if (dock_pointer_release(x, y, pointer.position.has_value())) return true;
      return std::nullopt;
    case PointerAction::Cancelled:
    case PointerAction::Left:
      // The gesture ends without a drop, yet the event is still passed on.
      cancel_dock_gesture();
      return std::nullopt;
    case PointerAction::Entered:
      return std::nullopt;
  }
  return std::nullopt;
}

bool App::press_tab(DockPath path, std::size_t index, float x, float y) {
  const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  // The id is taken before the focus changes, and the leaf pointer is not used after it. From then
  // on the gesture knows the tab by id, not by its place, which may shift.
  const SessionId id = leaf->sessions[index].id;
  focus_session(path, index);
  clear_tab_drop_preview();
  docking_.gesture = TabPress{id, x, y};
  return true;
}

bool App::begin_tab_move(SessionId id) {
  if (find_session_by_id(window_state_.dock_root, id) == nullptr) return false;
  cancel_dock_gesture();
  // Starts unarmed, so the release of the menu click does not count as the drop. The preview is
  // then shown at the last known pointer position, without waiting for a motion.
  docking_.gesture = TabMove{id, false};
  follow_tab_drag();
  mark_redraw();
  return true;
}

bool App::dock_pointer_motion(float x, float y) {
  if (const auto* move = std::get_if<TabMove>(&docking_.gesture)) {
    drag_tab_to(move->session, x, y);
    return true;
  }
  if (const auto* drag = std::get_if<DividerDrag>(&docking_.gesture)) {
    // Copied out of the gesture, so the path does not depend on what resizing does to that state.
    const DockPath path = drag->path;
    if (resize_split(path, x, y)) upload_dividers();
    return true;
  }
  if (const auto* press = std::get_if<TabPress>(&docking_.gesture)) {
    // Six pixels at scale 1, nine at 1.5; scales below 1 count as 1. A step of 10 by 10 is about
    // 14 pixels and starts the drag at scale 1. In the pinned view a press never becomes a drag,
    // but its motion is still used up.
    const float reach = 6.0f * static_cast<float>(std::max(window_->scale_factor(), 1.0));
    if (docking_.pinned_view || std::hypot(x - press->x, y - press->y) < reach) return true;
    // Copied because replacing the gesture below destroys the press it is read from.
    const SessionId id = press->session;
    const Session* session = find_session_by_id(window_state_.dock_root, id);
    if (session == nullptr) {
      cancel_dock_gesture();
      return true;
    }
    std::string title = session_display_title(*session);
    std::uint32_t width = 1;
    if (const render::TabBarTab* tab = shown_tab(tab_layouts_, window_state_.dock_root, id)) {
      const std::uint32_t window = content_rect().width;
      // The widest the ghost may be: the window less a margin on both sides, but no less than the
      // tab itself as far as the window holds it. For a window of 800 and a tab of 120 by 30 that
      // is max(120, 800 - 60) = 740.
      const std::uint32_t most = std::max(
          std::min(window, tab->rect.width),
          render::sat_sub(window, 2 * std::min(window / 4, tab->rect.height)));
      width = render::label_width(palette_, title, tab->rect.width, most,
                                  fonts_.interface_cell.width);
    }
    // Control runs on into the next branch, so the motion that passes the threshold already shows
    // a preview.
    docking_.gesture = TabDrag{id, std::move(title), width};
    set_redraw_flag(kDragGhostLayer);
  }
  if (const auto* drag = std::get_if<TabDrag>(&docking_.gesture)) {
    drag_tab_to(drag->session, x, y);
    return true;
  }
  return false;
}

bool App::dock_pointer_release(float x, float y, bool has_position) {
  if (const auto* drag = std::get_if<DividerDrag>(&docking_.gesture)) {
    const DockPath path = drag->path;
    if (has_position) resize_split(path, x, y);
    docking_.gesture = std::monostate{};
    // Remembers the release point so that the divider is not hovered again at once under a resting
    // pointer; it has to move away and back first.
    if (has_position) docking_.divider_suppressed_at.emplace(x, y);
    docking_.hovered_divider.reset();
    upload_dividers();
    refresh_cursor();
    mark_redraw();
    return true;
  }
  // A press that never became a drag is a plain click. The tab was focused at the press, so
  // nothing is left to do.
  if (std::holds_alternative<TabPress>(docking_.gesture)) {
    docking_.gesture = std::monostate{};
    return true;
  }
  if (const auto* move = std::get_if<TabMove>(&docking_.gesture)) {
    // The release of the click that chose Move is not the drop.
    if (!move->armed) return true;
    // Brings the preview to the release point. A release without a position drops where the
    // preview last was, and a TabDrag always uses the preview of its last motion.
    if (has_position) drag_tab_to(move->session, x, y);
  }
  return drop_held_tab();
}

bool App::drop_held_tab() {
  if (!std::holds_alternative<TabDrag>(docking_.gesture) &&
      !std::holds_alternative<TabMove>(docking_.gesture)) {
    return false;
  }
  // The id is copied before the gesture is cleared; the check above guarantees that one of the two
  // kinds is held.
  const SessionId id = std::holds_alternative<TabDrag>(docking_.gesture)
                           ? std::get<TabDrag>(docking_.gesture).session
                           : std::get<TabMove>(docking_.gesture).session;
  docking_.gesture = std::monostate{};
  docking_.autoscroll_at.reset();
  set_redraw_flag(kDragGhostLayer);
  const TabDropPreview drop = std::move(docking_.preview);
  // Moving from an optional leaves it engaged, so the preview must be reset explicitly. Gesture
  // and preview are both cleared before drop_tab changes the tree, so nothing run from there finds
  // a drag still going.
  docking_.preview = {};
  show_drop_indicator(nullptr);
  drop_tab(id, drop);
  mark_redraw();
  return true;
}

// Returns false when nothing was held. A divider stays where it was dragged to, since each motion
// has already resized the split; only a tab goes nowhere.
bool App::cancel_dock_gesture() {
  if (std::holds_alternative<std::monostate>(docking_.gesture)) return false;
  const bool divider = std::holds_alternative<DividerDrag>(docking_.gesture);
  // Asked before the gesture is cleared, because only a TabDrag has a ghost to erase.
  if (std::holds_alternative<TabDrag>(docking_.gesture)) set_redraw_flag(kDragGhostLayer);
  docking_.gesture = std::monostate{};
  docking_.autoscroll_at.reset();
  clear_tab_drop_preview();
  if (divider) {
    docking_.hovered_divider.reset();
    upload_dividers();
    refresh_cursor();
  }
  mark_redraw();
  return true;
}

bool App::drag_tab_to(SessionId id, float x, float y) {
  // The session can be closed in the middle of a drag. The gesture then ends, and the event still
  // counts as used.
  if (find_session_by_id(window_state_.dock_root, id) == nullptr) {
    cancel_dock_gesture();
    return true;
  }
  // The ghost is drawn again only when it moves by a whole pixel.
  if (tab_drag_ghost_rect() != docking_.ghost_shown) set_redraw_flag(kDragGhostLayer);
  // Done on each motion, so entering the edge band of a strip starts the scroll timer and leaving
  // it stops the timer.
  arm_strip_autoscroll(x, y, base::clock_now(clock_));
  update_tab_drag(id, x, y);
  return true;
}

void App::update_tab_drag(SessionId id, float x, float y) {
  // Starts out empty, and each exit goes through store. Returning before a target is set therefore
  // clears an older preview instead of leaving it on screen.
  DropFacts f;
  const auto store = [&] {
    if (same_drop(docking_.preview, f)) return;
    TabDropPreview& p = docking_.preview;
    p.target = f.target != nullptr ? std::optional<DockPath>(*f.target) : std::nullopt;
    p.split = f.split;
    p.side = f.side;
    p.index = f.index;
    p.zones = f.zones;
    p.preview = f.preview;
    p.marker = f.marker;
    show_drop_indicator(&p);
    mark_redraw();
  };
  const DockLayoutEntry* entry = nullptr;
  for (const DockLayoutEntry& e : window_state_.dock_layout) {
    if (render::rect_contains(e.rect, x, y)) {
      entry = &e;
      break;
    }
  }
  const DockLeaf* leaf = entry != nullptr ? leaf_at_path(window_state_.dock_root, entry->path) : nullptr;
  if (leaf == nullptr) return store();
  std::optional<std::size_t> own_index;
  for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
    if (leaf->sessions[i].id == id) own_index = i;
  }
  const bool own = own_index.has_value();
  const std::size_t count = leaf->sessions.size();
  // A dock's only tab has nowhere to go within that dock: neither reordering nor splitting would
  // change anything.
  if (own && count < 2) return store();
  const double scale = window_->scale_factor();
  for (const auto& [path, layout] : tab_layouts_) {
    if (path != entry->path) continue;
    const auto index = own ? render::drag_tab_insert_index_tall(layout, x, y, scale)
                           : render::drag_tab_insert_index(layout, x, y);
    // No index means that the pointer is not over the strip, so the compass decides below. A hit
    // in the strip returns from the loop and never shows the compass.
    if (!index) break;
    // Kept within the sessions: with three tabs, an index of 5 becomes 3, which appends. For the
    // dock's own tab at index 1, both 1 and 2 mean its present place.
    const std::size_t j = std::min<std::size_t>(*index, count);
    // Just before or just after itself changes nothing.
    if (own && (j == *own_index || j == *own_index + 1)) return store();
    f.target = &entry->path;
    f.index = j;
    f.marker = render::drag_tab_marker_rect(layout, j, scale);
    return store();
  }
  const Compass compass = compass_geometry(entry->rect, scale);
  const DropZone zone = compass_zone(compass, x, y, own);
  // A move from the menu keeps its compass shown, nothing chosen, where no zone is.
  if (zone != DropZone::None || std::holds_alternative<TabMove>(docking_.gesture)) {
    f.zones = zone_buttons(compass, zone, own);
  }
  // Comes after the buttons are set, so a compass can show without a target; a release then moves
  // nothing.
  if (zone == DropZone::None) return store();
  f.preview = drop_preview_rect(entry->rect, zone, scale);
  f.target = &entry->path;
  if (zone == DropZone::Tabs) {
    // The centre adds the tab after the dock's last one.
    f.index = count;
  } else {
    f.split = true;
    // Relies on the side zones having the order of SplitSide with values one higher, so zone value
    // 1 gives side 0. Renumbering either enum breaks this. Tabs and None are ruled out before.
    f.side = static_cast<SplitSide>(static_cast<std::uint8_t>(zone) - 1);
  }
  store();
}

bool App::clear_tab_drop_preview() {
  // The landing area needs no check of its own, as it is set only together with a target. The
  // buttons do, because a move can show them with no target.
  if (!docking_.preview.target && docking_.preview.zones.count == 0 && !docking_.preview.marker) {
    return false;
  }
  docking_.preview = {};
  show_drop_indicator(nullptr);
  mark_redraw();
  return true;
}

void App::show_drop_indicator(const TabDropPreview* preview) {
  if (!renderer_) return;
  renderer_->update_drag_indicator(preview != nullptr
                                       ? std::optional<render::DropIndicator>(indicator_of(*preview))
                                       : std::nullopt);
}

void App::follow_tab_drag() {
  std::optional<SessionId> id;
  if (const auto* drag = std::get_if<TabDrag>(&docking_.gesture)) id = drag->session;
  if (const auto* move = std::get_if<TabMove>(&docking_.gesture)) id = move->session;
  if (!id) return;
  drag_tab_to(*id, static_cast<float>(window_state_.last_cursor_x), static_cast<float>(window_state_.last_cursor_y));
}

// Nothing unless a TabDrag is held and its tab is in a laid-out strip; a move from the menu has no
// ghost.
std::optional<render::PixelRect> App::tab_drag_ghost_rect() const {
  const auto* drag = std::get_if<TabDrag>(&docking_.gesture);
  if (drag == nullptr) return std::nullopt;
  const render::TabBarTab* tab = shown_tab(tab_layouts_, window_state_.dock_root, drag->session);
  if (tab == nullptr) return std::nullopt;
  const render::PixelRect area = content_rect();
  const double ww = area.width;
  const double wh = area.height;
  const std::uint32_t most = std::max(
      1u, std::max(std::min(area.width, tab->rect.width),
                   render::sat_sub(area.width, 2 * std::min(area.width / 4, tab->rect.height))));
  const double w = std::min(std::max(drag->ghost_width, tab->rect.width), most);
  const double h = tab->rect.height;
  const double px = window_state_.last_cursor_x - area.x;
  const double py = window_state_.last_cursor_y - area.y;
  // The gap between pointer and ghost: half the tab's height, but at least 8. A height of 30 gives
  // 15, one of 12 gives 8.
  const double o = std::max(std::round(h / 2), 8.0);
  // Right of the pointer, or left of it where the right side has no room. In a width of 800 with a
  // ghost of 120 and a gap of 15, a pointer at 795 would reach 930, so the ghost starts at 795 -
  // 120 - 15 = 660.
  double x = px + o + w > ww ? px - w - o : px + o;
  double y = py + o + h > wh ? py - h - o : py + o;
  // Flipping can push the ghost past the near edge of a small window. The inner max keeps the
  // upper bound from going below zero, which std::clamp does not allow.
  x = std::clamp(x, 0.0, std::max(ww - w, 0.0));
  y = std::clamp(y, 0.0, std::max(wh - h, 0.0));
  return render::PixelRect{render::sat_add(area.x, render::round_to_u32(x)),
                           render::sat_add(area.y, render::round_to_u32(y)),
                           static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

void App::draw_drag_ghost() {
  if (!renderer_) return;
  const auto* drag = std::get_if<TabDrag>(&docking_.gesture);
  // Recorded when drawn, also when empty: drag_tab_to compares against what is really on screen.
  // Without a ghost, the empty content below clears the layer.
  docking_.ghost_shown = tab_drag_ghost_rect();
  std::optional<render::OverlayContent> content;
  if (drag != nullptr && docking_.ghost_shown) {
    content = render::centered_label_overlay(palette_, drag->title, *docking_.ghost_shown,
                                             fonts_.interface_px, fonts_.interface_cell);
  }
  renderer_->set_overlay(0, kDragGhostLayer, content);
}

std::optional<StripEdge> App::tab_strip_edge_at(double x, double y) const {
  const double band = kStripAutoscrollBand * std::max(window_->scale_factor(), 1.0);
  for (std::size_t i = 0; i < tab_layouts_.size(); ++i) {
    const render::TabBarLayout& layout = tab_layouts_[i].second;
    if (!render::rect_contains(layout.rect, x, y)) continue;
    // An edge counts only while the strip can still scroll that way, which is what ends the
    // scrolling at the first or last tab.
    if (x <= layout.rect.x + band && layout.scroll > 0) return StripEdge{i, false};
    const double right = static_cast<double>(layout.rect.x) + layout.rect.width;
    if (x >= right - band && layout.scroll < layout.max_scroll) return StripEdge{i, true};
  }
  return std::nullopt;
}

void App::arm_strip_autoscroll(float x, float y, base::Instant now) {
  if (!tab_strip_edge_at(x, y)) {
    docking_.autoscroll_at.reset();
  } else if (!docking_.autoscroll_at) {
    docking_.autoscroll_at = now + kStripAutoscrollStep;
  }
}

bool App::step_strip_autoscroll(base::Instant now) {
  if (!docking_.autoscroll_at || *docking_.autoscroll_at > now) return false;
  // Used up first, so that drag_tab_to below can set the next deadline if the pointer is still at
  // an edge. This is what repeats the scroll while the pointer rests.
  docking_.autoscroll_at.reset();
  const auto* drag = std::get_if<TabDrag>(&docking_.gesture);
  // Only a TabDrag scrolls the strip; a move from the menu does not.
  if (drag == nullptr) return false;
  const SessionId id = drag->session;
  const auto x = static_cast<float>(window_state_.last_cursor_x);
  const auto y = static_cast<float>(window_state_.last_cursor_y);
  const std::optional<StripEdge> edge = tab_strip_edge_at(x, y);
  if (!edge) return false;
  auto& [path, layout] = tab_layouts_[edge->strip];
  const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  const auto entry = std::find_if(window_state_.dock_layout.begin(), window_state_.dock_layout.end(),
                                  [&](const DockLayoutEntry& e) { return e.path == path; });
  if (leaf == nullptr || entry == window_state_.dock_layout.end()) return false;
  // Two tabs toward the end held at, within the strip's scroll range.
  const std::uint16_t tab = layout.visible.empty() ? 1 : std::max<std::uint16_t>(layout.visible.front().width, 1);
  // With tabs 12 wide the step is 24: scrolling back from 30 gives 6 and then 0, and scrolling on
  // from 90 with a maximum of 100 stops at 100.
  const std::uint32_t step = 2u * tab;
  render::TabBarState& state = tab_strip_state(leaf->id);
  state.scroll_offset = static_cast<std::uint16_t>(
      edge->end ? std::min<std::uint32_t>(layout.scroll + step, layout.max_scroll)
                : render::sat_sub(layout.scroll, step));
  // Replaces the stored layout in place, before drag_tab_to, so that the insert index and marker
  // are worked out from the tabs' new positions.
  layout = dock_tab_layout(*leaf, entry->rect);
  drag_tab_to(id, x, y);
  mark_redraw();
  return true;
}

// Both accessors return references to live state, which the next pointer event may change; copy
// what must outlast it.
const TabDropPreview& App::tab_drop_preview() const { return docking_.preview; }
const DockGesture& App::dock_gesture() const { return docking_.gesture; }

}  // namespace vexa::app
