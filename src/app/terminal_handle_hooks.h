// The App's side of the terminal selection's touch handles (TerminalHandleActions).
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::TerminalHandleHooks final : public TerminalHandleActions {
 public:
  explicit TerminalHandleHooks(AppCore& app) : app_(app) {}

  void set_primary_from_selection() override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
