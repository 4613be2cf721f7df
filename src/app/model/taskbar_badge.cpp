#include "app/model/taskbar_badge.h"

#include <algorithm>
#include <cstdint>

#include "app/model/session_attention.h"

namespace vexa::app {

TaskbarBadge taskbar_badge(const WindowState& state, bool window_active) {
  const Session& active = state.active_session();
  TaskbarBadge badge;
  badge.waiting = waiting_session_count(state.dock_root, active.id);
  badge.urgent = badge.waiting > 0 && !window_active;
  if (active.progress && active.progress->percent &&
      active.progress->state != vt::Progress::State::remove) {
    badge.progress = std::min<std::uint8_t>(*active.progress->percent, 100);
  }
  return badge;
}

}  // namespace vexa::app
