// The App's side of the sessions' timers and focus reports (SessionTimerActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class App::SessionTimerHooks final : public SessionTimerActions {
 public:
  explicit SessionTimerHooks(App& app) : app_(app) {}

  void focused_session_titled() override;
  bool window_active() const override;

 private:
  App& app_;
};

}  // namespace vexa::app
