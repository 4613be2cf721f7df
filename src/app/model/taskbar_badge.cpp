#include "app/model/taskbar_badge.h"

#include <algorithm>
#include <cstdint>

#include "app/model/session_attention.h"

namespace vexa::app {

TaskbarBadge taskbar_badge(const WindowState& state, bool window_active) {
  const Session& active = state.active_session();
  TaskbarBadge badge;
  badge.waiting = waiting_session_count(state.dock_root, active.id);
  // The active tab is not counted, but a bell or notice it raised while the window was in the
  // background (its unseen mark, gone once the window is in front) asks for attention too.
  badge.urgent = !window_active && (badge.waiting > 0 || active.unseen_at.has_value());
  if (active.progress && active.progress->percent &&
      active.progress->state != vt::Progress::State::remove) {
    badge.progress = std::min<std::uint8_t>(*active.progress->percent, 100);
  }
  return badge;
}

}  // namespace vexa::app
