// The pointer on the docks: presses, the divider and tab drags, the drop preview and the ghost.
// Nothing here allocates while the preview stays the same.
#include "app/dock/dock_tab_drag.h"

#include <algorithm>
#include <cmath>

#include "app/dock/dock_surgery.h"
#include "app/model/app_command.h"
#include "app/model/docks_area.h"
#include "app/model/session_ops.h"
#include "app/model/session_titles.h"

#include "render/drag_ghost.h"
#include "render/hit_rects.h"
#include "render/pixel_math.h"
#include "render/tab_drag_geometry.h"

namespace vexa::app {
namespace {

// What the preview would be, borrowing the target's path from the layout.
struct DropFacts {
  // Points into an entry of dock_layout, so it is good only for the one update call that fills it.
  // Null means that letting go here would drop nothing.
  const DockPath* target = nullptr;
  // Decides which of the next two fields counts: side when true, index when false.
  bool split = false;
  SplitSide side = SplitSide::Left;
  std::size_t index = 0;
  ZoneButtons zones;
  std::optional<PixelRect> preview;
  std::optional<PixelRect> marker;
};

// Compares only what would change the drop or the picture. Without a target, split, side and index
// are ignored. With one, a split compares side and a tab drop compares index, so a leftover value
// in the other field forces no redraw.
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
  out.landing = p.preview;
  out.marker = p.marker;
  return out;
}

// The session's tab as its strip was last laid out; found without building a path, since this
// runs on every pointer move of a drag.
const render::TabBarTab* shown_tab(
    const std::vector<std::pair<DockPath, render::TabBarLayout>>& layouts, const DockNode& root,
    SessionId id) {
  // The strips may be older than the tree, so a path that no longer leads to a leaf is skipped.
  // The returned pointer refers into layouts and must not be kept once the strips are laid out
  // again.
  for (const auto& [path, layout] : layouts) {
    const DockLeaf* leaf = leaf_at_path(root, path);
    if (leaf == nullptr) continue;
    for (const render::TabBarTab& t : layout.tabs) {
      // The slot was recorded at layout time and the leaf may have lost tabs since, hence the
      // range check before the id is compared.
      if (t.slot < leaf->sessions.size() && leaf->sessions[t.slot].id == id) return &t;
    }
  }
  return nullptr;
}

}  // namespace

// Answers true when the event is used up here and nullopt when it is left to the caller.
std::optional<bool> DockTabDrag::pointer(const PointerSample::Pointer& pointer) {
  const auto x = pointer.position ? static_cast<float>(pointer.position->x) : 0.0f;
  const auto y = pointer.position ? static_cast<float>(pointer.position->y) : 0.0f;
  switch (pointer.action) {
    case PointerAction::Pressed: {
      if (auto* move = std::get_if<TabMove>(&gesture_)) {
        // The press arms the move and goes nowhere else.
        if (pointer.button.code != 0 || !pointer.position) return true;
        // Set before drag_to, which may cancel the gesture and so destroy the TabMove that move
        // points to.
        move->armed = true;
        drag_to(move->session, x, y);
        return true;
      }
      if (pointer.button.code != 0 || !pointer.position) return std::nullopt;
      // Asked after the armed move, so a held tab can be dropped close to the window's edge
      // without starting a resize. The cast needs the edge numbers to match ResizeEdge.
      if (const std::uint8_t edge = dividers_.window_edge_at(x, y); edge != DockDividers::kNoEdge) {
        context_.window().begin_resize_drag(static_cast<ResizeEdge>(edge));
        return true;
      }
      return std::nullopt;
    }
    case PointerAction::Moved:
      if (!pointer.position) return std::nullopt;
      // While a gesture holds the pointer, the dividers' hover and cursor are not updated.
      if (motion(x, y)) return true;
      dividers_.update_hover(x, y);
      dividers_.update_cursor(x, y);
      return std::nullopt;
    case PointerAction::Released:
      if (pointer.button.code != 0) return std::nullopt;
      if (release(x, y, pointer.position.has_value())) return true;
      return std::nullopt;
    case PointerAction::Cancelled:
    case PointerAction::Left:
      // Leaving the window ends the gesture just as a cancelled pointer does, so a tab dragged
      // outside is not dropped. The event still goes on to the caller.
      cancel();
      return std::nullopt;
    case PointerAction::Entered:
      return std::nullopt;
  }
  return std::nullopt;
}

bool DockTabDrag::grab_divider(SplitDividerHit hit, float x, float y) {
  // The path is copied before the next line moves hit away, so these two lines cannot be swapped.
  gesture_ = DividerDrag{hit.path};
  dividers_.grab(std::move(hit), x, y);
  context_.redraw(Redraw::now());
  return true;
}

bool DockTabDrag::press_tab(DockPath path, std::size_t index, float x, float y) {
  const DockLeaf* leaf = leaf_at_path(context_.window_state().dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  // The gesture remembers the session's id and not its path and index, because both can change
  // while the button is down.
  const SessionId id = leaf->sessions[index].id;
  context_.focus_session(path, index);
  clear_preview();
  gesture_ = TabPress{id, x, y};
  return true;
}

bool DockTabDrag::begin_move(SessionId id) {
  if (find_session_by_id(context_.window_state().dock_root, id) == nullptr) return false;
  // Ends any earlier gesture first. The new one must be stored before follow_layout, which reads
  // the session from gesture_ and shows the preview at the last cursor position without waiting
  // for a move.
  cancel();
  gesture_ = TabMove{id, false};
  follow_layout();
  context_.redraw(Redraw::now());
  return true;
}

bool DockTabDrag::motion(float x, float y) {
  if (const auto* move = std::get_if<TabMove>(&gesture_)) {
    drag_to(move->session, x, y);
    return true;
  }
  if (const auto* drag = std::get_if<DividerDrag>(&gesture_)) {
    const DockPath path = drag->path;
    if (dividers_.resize(path, x, y)) dividers_.upload();
    return true;
  }
  if (const auto* press = std::get_if<TabPress>(&gesture_)) {
    // Six pixels times the scale, with the scale taken as at least 1: 9 pixels at 1.5, still 6 at
    // 0.75. A pointer exactly that far away already starts the drag.
    const float reach = 6.0f * static_cast<float>(std::max(context_.window().scale_factor(), 1.0));
    // With pinned_ on, a press never grows into a drag, but its motion is still used up.
    if (pinned_.on() || std::hypot(x - press->x, y - press->y) < reach) return true;
    const SessionId id = press->session;
    const Session* session = find_session_by_id(context_.window_state().dock_root, id);
    if (session == nullptr) {
      cancel();
      return true;
    }
    std::string title = session_display_title(*session);
    // Stays 1 when no strip shows the tab; ghost_rect later widens it to at least the tab's own
    // width.
    std::uint32_t width = 1;
    if (const render::TabBarTab* tab =
            shown_tab(chrome_.layouts(), context_.window_state().dock_root, id)) {
      const std::uint32_t window = docks_area(context_).width;
      // The widest the ghost may be. A 1000 pixel area with a 200 by 30 tab gives max(200, 1000 -
      // 2 * 30) = 940. A 100 pixel area with the same tab gives max(100, 100 - 2 * 25) = 100.
      const std::uint32_t most =
          std::max(std::min(window, tab->rect.width),
                   render::sat_sub(window, 2 * std::min(window / 4, tab->rect.height)));
      width = render::label_width(context_.palette(), title, tab->rect.width, most,
                                  fonts_.interface_cell.width);
    }
    // This destroys the TabPress, so press must not be used from here on. Control then falls into
    // the TabDrag branch below, and the move that starts the drag also places its first preview.
    gesture_ = TabDrag{id, std::move(title), width};
    context_.redraw(Redraw::layer(kDragGhostLayer));
  }
  if (const auto* drag = std::get_if<TabDrag>(&gesture_)) {
    drag_to(drag->session, x, y);
    return true;
  }
  return false;
}

bool DockTabDrag::release(float x, float y, bool has_position) {
  if (const auto* drag = std::get_if<DividerDrag>(&gesture_)) {
    const DockPath path = drag->path;
    if (has_position) dividers_.resize(path, x, y);
    gesture_ = std::monostate{};
    dividers_.let_go(has_position ? std::optional(std::pair{x, y}) : std::nullopt);
    context_.redraw(Redraw::now());
    return true;
  }
  // The pointer never went far enough to drag, so this was a plain click, and press_tab has
  // already focused the session.
  if (std::holds_alternative<TabPress>(gesture_)) {
    gesture_ = std::monostate{};
    return true;
  }
  if (const auto* move = std::get_if<TabMove>(&gesture_)) {
    // The release of the click that chose Move is not the drop.
    if (!move->armed) return true;
    // If the session has gone, drag_to cancels the move, and drop_held_tab then finds no held tab
    // and returns false.
    if (has_position) drag_to(move->session, x, y);
  }
  // A TabDrag is not updated from the release position; it lands where the last motion put the
  // preview.
  return drop_held_tab();
}

bool DockTabDrag::drop_held_tab() {
  if (!std::holds_alternative<TabDrag>(gesture_) && !std::holds_alternative<TabMove>(gesture_)) {
    return false;
  }
  // The id is copied out before gesture_ is reset, since the reset destroys the variant member
  // that holds it.
  const SessionId id = std::holds_alternative<TabDrag>(gesture_)
                           ? std::get<TabDrag>(gesture_).session
                           : std::get<TabMove>(gesture_).session;
  gesture_ = std::monostate{};
  autoscroll_at_.reset();
  context_.redraw(Redraw::layer(kDragGhostLayer));
  // Taken out before preview_ is cleared. It owns its target path, so the drop does not depend on
  // the layout entry it came from.
  const TabDropPreview drop = std::move(preview_);
  preview_ = {};
  show_indicator(nullptr);
  // The result is not looked at: a refused drop ends the gesture too, and the caller still gets
  // true.
  this->drop(id, drop);
  context_.redraw(Redraw::now());
  return true;
}

bool DockTabDrag::drop(SessionId id, const TabDropPreview& drop) {
  WindowState& state = context_.window_state();
  // Looked up afresh by id, since the tree may have changed since the press.
  const auto found = find_session_path(state.dock_root, id);
  if (!found || !drop.target) return false;
  // Read before the surgery, because afterwards the active session is already the moved one.
  const SessionId before = state.active_session().id;
  // A target gone since the preview leaves the tree as it is: the surgery checks it.
  const std::optional<DockPath> moved =
      drop.split ? move_session_to_new_split(state.dock_root, found->first, found->second,
                                             *drop.target, drop.side)
                 : move_session(state.dock_root, found->first, found->second, *drop.target,
                                drop.index);
  if (!moved) return false;
  // The surgery's answer must be used here and not drop.target, because pruning the source shifts
  // paths. Moving the only tab of {0} to {1, 1} collapses the root split, and the tab ends up at
  // {1}.
  state.focused_path = *moved;
  commands_.send(AppCommand::DockChanged{before});
  return true;
}

bool DockTabDrag::cancel() {
  if (std::holds_alternative<std::monostate>(gesture_)) return false;
  // Noted before gesture_ is reset, because the divider is let go only after that.
  const bool divider = std::holds_alternative<DividerDrag>(gesture_);
  if (std::holds_alternative<TabDrag>(gesture_)) context_.redraw(Redraw::layer(kDragGhostLayer));
  gesture_ = std::monostate{};
  autoscroll_at_.reset();
  clear_preview();
  if (divider) dividers_.let_go(std::nullopt);
  context_.redraw(Redraw::now());
  return true;
}

bool DockTabDrag::drag_to(SessionId id, float x, float y) {
  // The session can close while it is held; the gesture then ends here instead of previewing a
  // drop for a tab that is gone.
  if (find_session_by_id(context_.window_state().dock_root, id) == nullptr) {
    cancel();
    return true;
  }
  // The ghost is drawn again only when it moves by a whole pixel.
  if (ghost_rect() != ghost_shown_) context_.redraw(Redraw::layer(kDragGhostLayer));
  arm_autoscroll(x, y, base::clock_now(context_.clock()));
  update(id, x, y);
  return true;
}

// Collects the facts for this position and leaves through store() on each path. Facts without a
// target are stored too, which is how an old preview disappears when the pointer reaches a place
// where no drop is possible.
void DockTabDrag::update(SessionId id, float x, float y) {
  DropFacts f;
  const auto store = [&] {
    if (same_drop(preview_, f)) return;
    TabDropPreview& p = preview_;
    p.target = f.target != nullptr ? std::optional<DockPath>(*f.target) : std::nullopt;
    p.split = f.split;
    p.side = f.side;
    p.index = f.index;
    p.zones = f.zones;
    p.preview = f.preview;
    p.marker = f.marker;
    show_indicator(&p);
    context_.redraw(Redraw::now());
  };
  const DockLayoutEntry* entry = nullptr;
  for (const DockLayoutEntry& e : context_.window_state().dock_layout) {
    if (render::rect_contains(e.rect, x, y)) {
      entry = &e;
      break;
    }
  }
  const DockLeaf* leaf =
      entry != nullptr ? leaf_at_path(context_.window_state().dock_root, entry->path) : nullptr;
  // Covers both a pointer over no dock and a layout entry whose path no longer leads to a leaf.
  if (leaf == nullptr) return store();
  std::optional<std::size_t> own_index;
  for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
    if (leaf->sessions[i].id == id) own_index = i;
  }
  const bool own = own_index.has_value();
  const std::size_t count = leaf->sessions.size();
  // A dock's only tab has nowhere to go within its own dock, so not even the compass is shown.
  if (own && count < 2) return store();
  const double scale = context_.window().scale_factor();
  for (const auto& [path, layout] : chrome_.layouts()) {
    if (path != entry->path) continue;
    const auto index = own ? render::drag_tab_insert_index_tall(layout, x, y, scale)
                           : render::drag_tab_insert_index(layout, x, y);
    // The pointer is not at an insert position of this dock's strip, so the compass below decides.
    if (!index) break;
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
  // Over a dock's body the compass shows, by a drag as by a move, so that its buttons can be
  // aimed at; where no zone is, nothing is chosen.
  f.zones = zone_buttons(compass, zone, own);
  // The compass buttons are already in f.zones, so they stay visible although there is no target.
  if (zone == DropZone::None) return store();
  f.preview = drop_preview_rect(entry->rect, zone, scale);
  f.target = &entry->path;
  if (zone == DropZone::Tabs) {
    f.index = count;
  } else {
    f.split = true;
    // Relies on the four edge zones being numbered one above the sides in the same order: zone 1
    // becomes side 0. Reordering either enum would send tabs to the wrong edge.
    f.side = static_cast<SplitSide>(static_cast<std::uint8_t>(zone) - 1);
  }
  store();
}

bool DockTabDrag::clear_preview() {
  // The landing rectangle needs no test of its own, because update sets it only together with a
  // target.
  if (!preview_.target && preview_.zones.count == 0 && !preview_.marker) {
    return false;
  }
  preview_ = {};
  show_indicator(nullptr);
  context_.redraw(Redraw::now());
  return true;
}

void DockTabDrag::show_indicator(const TabDropPreview* preview) {
  render::Renderer* renderer = context_.renderer();
  // Without a renderer nothing is drawn, but preview_ is kept by the callers, so a drop still
  // works.
  if (renderer == nullptr) return;
  renderer->update_drag_indicator(preview != nullptr
                                      ? std::optional<render::DropIndicator>(indicator_of(*preview))
                                      : std::nullopt);
}

// Repeats the last cursor position for a held tab, so the preview can be worked out again when the
// docks change under a still pointer. Presses and divider drags are left alone.
void DockTabDrag::follow_layout() {
  std::optional<SessionId> id;
  if (const auto* drag = std::get_if<TabDrag>(&gesture_)) id = drag->session;
  if (const auto* move = std::get_if<TabMove>(&gesture_)) id = move->session;
  if (!id) return;
  drag_to(*id, static_cast<float>(context_.window_state().last_cursor_x),
          static_cast<float>(context_.window_state().last_cursor_y));
}

std::optional<render::PixelRect> DockTabDrag::ghost_rect() const {
  const auto* drag = std::get_if<TabDrag>(&gesture_);
  if (drag == nullptr) return std::nullopt;
  const render::TabBarTab* tab =
      shown_tab(chrome_.layouts(), context_.window_state().dock_root, drag->session);
  if (tab == nullptr) return std::nullopt;
  const render::PixelRect area = docks_area(context_);
  const double ww = area.width;
  const double wh = area.height;
  // The same limit as when the drag began, worked out again because the area or the tab may have
  // changed size since, and never below 1.
  const std::uint32_t most = std::max(
      1u, std::max(std::min(area.width, tab->rect.width),
                   render::sat_sub(area.width, 2 * std::min(area.width / 4, tab->rect.height))));
  const double w = std::min(std::max(drag->ghost_width, tab->rect.width), most);
  const double h = tab->rect.height;
  const double px = context_.window_state().last_cursor_x - area.x;
  const double py = context_.window_state().last_cursor_y - area.y;
  // The gap between cursor and ghost is half the tab's height but at least 8: 15 for a height of
  // 30, 8 for a height of 12.
  const double o = std::max(std::round(h / 2), 8.0);
  // Flips to the other side of the cursor when the ghost would cross the far edge. With an area of
  // 1000, a width of 200 and a gap of 15, a cursor at 900 would reach 1115, so the ghost starts at
  // 685.
  double x = px + o + w > ww ? px - w - o : px + o;
  double y = py + o + h > wh ? py - h - o : py + o;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  x = std::clamp(x, 0.0, std::max(ww - w, 0.0));
  y = std::clamp(y, 0.0, std::max(wh - h, 0.0));
  return render::PixelRect{render::sat_add(area.x, render::round_to_u32(x)),
                           render::sat_add(area.y, render::round_to_u32(y)),
                           static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

void DockTabDrag::draw_ghost() {
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr) return;
  const auto* drag = std::get_if<TabDrag>(&gesture_);
  // Remembers what is on screen; drag_to compares against it to decide whether the layer needs
  // drawing again.
  ghost_shown_ = ghost_rect();
  std::optional<render::OverlayContent> content;
  if (drag != nullptr && ghost_shown_) {
    const float font_px = fonts_.interface_px;
    const render::CellMetrics& cell = fonts_.interface_cell;
    content = render::centered_label_overlay(context_.palette(), drag->title, *ghost_shown_,
                                             font_px, cell);
  }
  renderer->set_overlay(0, kDragGhostLayer, content);
}

std::optional<StripEdge> DockTabDrag::strip_edge_at(double x, double y) const {
  const double band = kStripAutoscrollBand * std::max(context_.window().scale_factor(), 1.0);
  for (std::size_t i = 0; i < chrome_.layouts().size(); ++i) {
    const render::TabBarLayout& layout = chrome_.layouts()[i].second;
    if (!render::rect_contains(layout.rect, x, y)) continue;
    // An end that cannot scroll further does not count, which is what stops the autoscroll. In a
    // strip so narrow that both bands overlap, the start wins as long as there is something to
    // scroll back.
    if (x <= layout.rect.x + band && layout.scroll > 0) return StripEdge{i, false};
    const double right = static_cast<double>(layout.rect.x) + layout.rect.width;
    if (x >= right - band && layout.scroll < layout.max_scroll) return StripEdge{i, true};
  }
  return std::nullopt;
}

void DockTabDrag::arm_autoscroll(float x, float y, base::Instant now) {
  if (!strip_edge_at(x, y)) {
    // Leaving the band drops the deadline. Inside it a running deadline is kept, so small pointer
    // moves do not keep putting off the scroll.
    autoscroll_at_.reset();
  } else if (!autoscroll_at_) {
    autoscroll_at_ = now + kStripAutoscrollStep;
  }
}

bool DockTabDrag::step_autoscroll(base::Instant now) {
  if (!autoscroll_at_ || *autoscroll_at_ > now) return false;
  // Each deadline fires once. It has to be cleared before drag_to below, because arm_autoscroll
  // sets a new one only when none is there.
  autoscroll_at_.reset();
  const auto* drag = std::get_if<TabDrag>(&gesture_);
  // A tab held by TabMove does not scroll the strips; its deadline just lapses here.
  if (drag == nullptr) return false;
  const SessionId id = drag->session;
  const auto x = static_cast<float>(context_.window_state().last_cursor_x);
  const auto y = static_cast<float>(context_.window_state().last_cursor_y);
  const std::optional<StripEdge> edge = strip_edge_at(x, y);
  if (!edge) return false;
  const render::TabBarLayout& layout = chrome_.layouts()[edge->strip].second;
  // Two tabs toward the end held at, within the strip's scroll range.
  const std::uint16_t tab =
      layout.visible.empty() ? 1 : std::max<std::uint16_t>(layout.visible.front().width, 1);
  const std::uint32_t step = 2u * tab;
  // With tabs 120 wide the step is 240: from 900 with a maximum of 1000 it stops at 1000, and from
  // 100 toward the start it stops at 0.
  const auto offset = static_cast<std::uint16_t>(
      edge->end ? std::min<std::uint32_t>(layout.scroll + step, layout.max_scroll)
                : render::sat_sub(layout.scroll, step));
  if (!chrome_.scroll_strip(edge->strip, offset)) return false;
  // The tabs have moved under a still pointer, so the insert position is worked out again. The
  // same call arms the next step if the pointer is still at an edge that can scroll.
  drag_to(id, x, y);
  context_.redraw(Redraw::now());
  return true;
}

}  // namespace vexa::app
