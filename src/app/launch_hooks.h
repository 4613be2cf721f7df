// The App's side of the launches (LaunchActions): a session opened, and the settings kept.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class App::LaunchHooks final : public LaunchActions {
 public:
  explicit LaunchHooks(App& app) : app_(app) {}

  bool open_session(const LaunchRequest& request) override;
  void keep_settings(Settings settings) override;

 private:
  App& app_;
};

}  // namespace vexa::app
