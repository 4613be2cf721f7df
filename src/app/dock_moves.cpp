// Moving tabs within and between docks, and what every change of the tree or of the focused
// dock ends with: one focus-out and one focus-in, the activated session's alerts seen, the
// layout, title and cursor brought up to date.
#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/session_ops.h"

namespace vexa::app {

void AppCore::on_session_activated() {
  Session& focused = f().window_state_.active_session_mut();
  acknowledge_attention(focused);
  // Looking at the tab is what the unseen mark waits for.
  focused.unseen_at.reset();
  // An alert that waited unseen is told once the session is in front.
  if (focused.pending_alert && !focused.pending_alert->shown && !focused.muted) {
    const base::Instant now = base::clock_now(f().clock_);
    raise_alert_toast(focused.id, now - focused.pending_alert->at, std::nullopt,
                      std::move(focused.pending_alert->text), true, now);
  }
  focused.pending_alert.reset();
  if (f().alerts_.forget_toasts(focused.id) || f().window_state_.desktop_mode) {
    f().platform_->remove_session_toasts(focused.id.value);
  }
}

void AppCore::finish_dock_change(SessionId before) {
  // The layout first: the focus reports find their sessions through it.
  relayout();
  on_session_activated();
  report_focus_change(before);
  update_title();
  f().frame_dirty_ |= dirty::all;
  for (const auto& [dock, active] :
       collect_dock_rects(f().window_state_.dock_layout, f().window_state_.dock_root)) {
    leaf_at_path(f().window_state_.dock_root, dock)->sessions[active].dirty |= dirty::all;
  }
  refresh_cursor();
  f().window_->request_redraw();
}

void AppCore::release_held_presses() {
  for (std::int16_t code = 0; code < std::int16_t(f().press_owner_.size()); ++code) {
    if (f().press_owner_[std::size_t(code)]) on_mouse_button(PointerButton{code, 0}, false);
  }
}

bool AppCore::move_session_to(const DockPath& path, std::size_t from, std::size_t to) {
  const SessionId before = f().window_state_.active_session().id;
  const std::optional<DockPath> moved =
      move_session(f().window_state_.dock_root, path, from, path, to);
  if (!moved) return false;
  f().window_state_.focused_path = *moved;
  finish_dock_change(before);
  return true;
}

std::optional<bool> AppCore::dock_pointer(const PointerSample::Pointer& pointer) {
  if (const std::optional<bool> taken = f().tab_drag_.pointer(pointer)) return taken;
  if (!pointer.position) return std::nullopt;
  const auto x = static_cast<float>(pointer.position->x);
  const auto y = static_cast<float>(pointer.position->y);
  if (pointer.action == PointerAction::Pressed && pointer.button.code == 0) {
    PressTarget target = hit_test(x, y, false);
    if (auto* hit = std::get_if<PressTarget::Divider>(&target.value)) {
      return f().tab_drag_.grab_divider(std::move(hit->divider), x, y);
    }
  } else if (pointer.action == PointerAction::Moved) {
    // A move with no gesture: the hover popover follows the chrome part under it.
    f().tooltips_.hover_chrome(x, y);
  }
  return std::nullopt;
}

}  // namespace vexa::app
