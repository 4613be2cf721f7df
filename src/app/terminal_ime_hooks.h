// The App's side of the input method over the terminals (TerminalImeActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::TerminalImeHooks final : public TerminalImeActions {
 public:
  explicit TerminalImeHooks(AppCore& app) : app_(app) {}

  bool window_active() const override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
