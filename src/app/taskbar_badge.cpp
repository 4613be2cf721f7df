// The taskbar entry's badge: the sessions that wait for the user, urgent while the window is in
// the background, and the focused session's progress report.
#include "app/app.h"
#include "app/model/session_attention.h"

namespace vexa::app {

TaskbarBadge App::taskbar_badge() const {
  const Session& active = window_state_.active_session();
  TaskbarBadge badge;
  badge.waiting = waiting_session_count(window_state_.dock_root, active.id);
  badge.urgent = badge.waiting > 0 && !window_active_;
  if (active.progress && active.progress->percent &&
      active.progress->state != vt::Progress::State::remove) {
    badge.progress = std::min<std::uint8_t>(*active.progress->percent, 100);
  }
  return badge;
}

}  // namespace vexa::app
