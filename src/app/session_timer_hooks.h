// The App's side of the sessions' timers and focus reports (SessionTimerActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::SessionTimerHooks final : public SessionTimerActions {
 public:
  explicit SessionTimerHooks(AppCore& app) : app_(app) {}

  void focused_session_titled() override;
  bool window_active() const override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
