// The taskbar entry's badge: the sessions that wait for the user, urgent while the window is in
// the background and one of them, or the active tab, has something new; and the focused
// session's progress report.
#pragma once

#include "app/model/platform_services.h"
#include "app/model/window_state.h"

namespace vexa::app {

[[nodiscard]] TaskbarBadge taskbar_badge(const WindowState& state, bool window_active);

}  // namespace vexa::app
