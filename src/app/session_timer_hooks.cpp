#include "app/session_timer_hooks.h"

namespace vexa::app {

void AppCore::SessionTimerHooks::focused_session_titled() {
  app_.window_titled_ = true;
  app_.update_title();
}

bool AppCore::SessionTimerHooks::window_active() const { return app_.window_state_.window_active; }

}  // namespace vexa::app
