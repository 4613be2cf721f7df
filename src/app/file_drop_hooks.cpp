/*
 * Lets the drop code find a session under a point and act on it through AppCore, keeping no state
 * of its own.
 */
#include "app/file_drop_hooks.h"

namespace vexa::app {

Session* AppCore::FileDropHooks::terminal_session_at(double x, double y) {
  const std::optional<PaneHit> hit = app_.terminal_pane_at(x, y);
  if (!hit) return nullptr;
  // Points into the dock tree, so use it before sessions are added, moved or closed.
  return &leaf_at_path(app_.window_state_.dock_root, hit->path)->sessions[hit->index];
}

void AppCore::FileDropHooks::perform(AppAction action) {
  (void)app_.perform_action(std::move(action));
}

void AppCore::FileDropHooks::paste_into_session(SessionId id, const std::string& text) {
  app_.paste_into_session(id, text);
}

}  // namespace vexa::app
