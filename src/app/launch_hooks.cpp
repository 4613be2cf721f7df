#include "app/launch_hooks.h"

#include <utility>

namespace vexa::app {

bool App::LaunchHooks::open_session(const LaunchRequest& request) {
  return app_.open_launch(request);
}

void App::LaunchHooks::keep_settings(Settings settings) { app_.settings_ = std::move(settings); }

}  // namespace vexa::app
