// The App's side of the terminal selection's touch handles (TerminalHandleActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class App::TerminalHandleHooks final : public TerminalHandleActions {
 public:
  explicit TerminalHandleHooks(App& app) : app_(app) {}

  void set_primary_from_selection() override;

 private:
  App& app_;
};

}  // namespace vexa::app
