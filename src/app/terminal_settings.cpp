// The App's operations of the terminal settings page, the tab commands on alerts and the bell.
#include "app/app_core.h"
#include "app/model/session_sweeps.h"

namespace vexa::app {

namespace {

void mark_every_session(DockNode& root) {
  for_each_session(root, [](Session& session) { session.dirty |= dirty::all; });
}

}  // namespace

bool AppCore::toggle_session_mute(SessionId id) {
  assert_ui_thread();
  Session* session = find_session_by_id_mut(window_state_.dock_root, id);
  if (session == nullptr) return false;
  session->muted = !session->muted;
  // A muted session's notifications go; the desktop's are withdrawn even when none is known.
  if (session->muted && (alerts_.forget_toasts(id) || window_state_.desktop_mode)) {
    platform_->remove_session_toasts(id.value);
  }
  mark_every_session(window_state_.dock_root);
  frame_dirty_ |= dirty::all;
  window_->request_redraw();
  return true;
}

void AppCore::ring_bell(bool sound, bool vibration) {
  if (!sound && !vibration) return;
  alerts_.bell_rang(base::clock_now(clock_));
  platform_->beep(sound, vibration);
}

std::expected<void, std::string> AppCore::apply_terminal_settings(Settings next) {
  assert_ui_thread();
  DockNode& root = window_state_.dock_root;
  if (next.scrollback != settings_.scrollback) apply_scrollback_limit(root, next.scrollback);
  if (next.cursor_shape != settings_.cursor_shape || next.cursor_blink != settings_.cursor_blink) {
    apply_cursor_style(root, next.cursor_blink, next.cursor_shape);
  }
  const bool changed = next != settings_;
  settings_ = std::move(next);
  if (!settings_.hide_mouse && keys_.take_pointer_hidden()) window_->set_cursor_visible(true);
  if (changed) {
    mark_every_session(root);
    frame_dirty_ |= dirty::all;
    window_->request_redraw();
  }
  // Written even when nothing changed: the page's save always reaches the file.
  return platform_->preferences_store().save(settings_);
}

}  // namespace vexa::app
