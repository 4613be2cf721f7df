// The App's side of the launches (LaunchActions): a session opened, and the settings kept.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::LaunchHooks final : public LaunchActions {
 public:
  explicit LaunchHooks(AppCore& app) : app_(app) {}

  bool open_session(const LaunchRequest& request) override;
  void keep_settings(Settings settings) override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
