// The App's side of the input method over the terminals (TerminalImeActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class App::TerminalImeHooks final : public TerminalImeActions {
 public:
  explicit TerminalImeHooks(App& app) : app_(app) {}

  bool window_active() const override;

 private:
  App& app_;
};

}  // namespace vexa::app
