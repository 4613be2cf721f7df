// The App's operations of the terminal settings page, the tab commands on alerts and the bell.
#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/session_sweeps.h"

namespace vexa::app {

namespace {

void mark_every_session(DockNode& root) {
  for_each_session(root, [](Session& session) { session.dirty |= dirty::all; });
}

}  // namespace

bool AppCore::toggle_session_mute(SessionId id) {
  assert_ui_thread();
  Session* session = find_session_by_id_mut(f().window_state_.dock_root, id);
  if (session == nullptr) return false;
  session->muted = !session->muted;
  // A muted session's notifications go; the desktop's are withdrawn even when none is known.
  if (session->muted && (f().alerts_.forget_toasts(id) || f().window_state_.desktop_mode)) {
    f().platform_->remove_session_toasts(id.value);
  }
  mark_every_session(f().window_state_.dock_root);
  f().frame_dirty_ |= dirty::all;
  f().window_->request_redraw();
  return true;
}

void AppCore::ring_bell(bool sound, bool vibration) {
  if (!sound && !vibration) return;
  f().alerts_.bell_rang(base::clock_now(f().clock_));
  f().platform_->beep(sound, vibration);
}

std::expected<void, std::string> AppCore::apply_terminal_settings(Settings next) {
  assert_ui_thread();
  DockNode& root = f().window_state_.dock_root;
  if (next.scrollback != f().settings_.scrollback) apply_scrollback_limit(root, next.scrollback);
  if (next.cursor_shape != f().settings_.cursor_shape ||
      next.cursor_blink != f().settings_.cursor_blink) {
    apply_cursor_style(root, next.cursor_blink, next.cursor_shape);
  }
  const bool changed = next != f().settings_;
  f().settings_ = std::move(next);
  if (!f().settings_.hide_mouse && f().keys_.take_pointer_hidden())
    f().window_->set_cursor_visible(true);
  if (changed) {
    mark_every_session(root);
    f().frame_dirty_ |= dirty::all;
    f().window_->request_redraw();
  }
  // Written even when nothing changed: the page's save always reaches the file.
  return f().platform_->preferences_store().save(f().settings_);
}

}  // namespace vexa::app
