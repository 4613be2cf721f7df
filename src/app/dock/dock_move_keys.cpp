// Keys while a tab is moved from its menu: the arrows aim it at a zone of the compass over the
// dock it would go to, Return drops it there and Escape puts it back. Their releases go
// nowhere; every other key passes on.
#include "app/dock/dock_tab_drag.h"

#include "app/input/ui_key.h"
#include "app/model/window_handle.h"
#include "app/model/window_state.h"

namespace vexa::app {
namespace {

DropZone chosen_zone(const TabDropPreview& preview) {
  if (!preview.target) return DropZone::None;
  if (!preview.split) return DropZone::Tabs;
  return static_cast<DropZone>(static_cast<std::uint8_t>(preview.side) + 1);
}

std::optional<DropZone> arrow_zone(UiKey key) {
  switch (key) {
    case ui_key::Left: return DropZone::Left;
    case ui_key::Right: return DropZone::Right;
    case ui_key::Up: return DropZone::Top;
    case ui_key::Down: return DropZone::Bottom;
    default: return std::nullopt;
  }
}

}  // namespace

bool DockTabDrag::move_key(const KeyEvent& event, std::uint32_t modifiers) {
  const auto* move = std::get_if<TabMove>(&gesture_);
  const std::optional<UiKey> key = key_navigation_code(event, modifiers);
  if (move == nullptr || !key) return false;
  if (*key == ui_key::Cancel) {
    if (!event.released) cancel();
    return true;
  }
  if (*key == ui_key::Activate) {
    if (!event.released) drop_held_tab();
    return true;
  }
  const std::optional<DropZone> zone = arrow_zone(*key);
  if (!zone) return false;
  if (!event.released) aim_move(move->session, *zone);
  return true;
}

void DockTabDrag::aim_move(SessionId id, DropZone pressed) {
  const auto found = find_session_path(context_.window_state().dock_root, id);
  if (!found) return;
  const DockPath& own_path = found->first;
  // The dock the preview aims at, else the tab's own; a lone tab cannot split its own dock, so
  // then the first other dock.
  const DockLayoutEntry* entry = nullptr;
  const auto pick = [&](const DockPath& path) {
    for (const DockLayoutEntry& e : context_.window_state().dock_layout) {
      if (e.path != path) continue;
      const DockLeaf* leaf = leaf_at_path(context_.window_state().dock_root, e.path);
      if (leaf == nullptr || (e.path == own_path && leaf->sessions.size() < 2)) return false;
      entry = &e;
      return true;
    }
    return false;
  };
  if (!(preview_.target && pick(*preview_.target)) && !pick(own_path)) {
    for (const DockLayoutEntry& e : context_.window_state().dock_layout) {
      if (e.path != own_path && pick(e.path)) break;
    }
  }
  if (entry == nullptr) return;
  const bool own = entry->path == own_path;
  const DropZone chosen = preview_.target == entry->path ? chosen_zone(preview_) : DropZone::None;
  const Compass compass = compass_geometry(entry->rect, context_.window().scale_factor());
  const std::optional<PixelRect> button =
      zone_button_rect(compass, step_drop_zone(chosen, pressed, own));
  if (!button) return;
  // Aimed as the pointer would be, over the middle of the zone's button.
  update(id, static_cast<float>(button->x) + static_cast<float>(button->width) / 2.0f,
         static_cast<float>(button->y) + static_cast<float>(button->height) / 2.0f);
}

}  // namespace vexa::app
