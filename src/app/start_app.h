// start_app: builds the App on the first resume, in a fixed order: the start-up flags, the
// settings and the theme (whose background the window shows until the first frame), the
// window's size and scale, the SSH services with the saved forwards marked to start at launch,
// and then the App itself. Runs on the UI thread.
#pragma once


#include <expected>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/model/app_event.h"
#include "app/model/platform_services.h"
#include "app/model/window_handle.h"
#include "base/clock.h"
#include "transport/ssh_services.h"

namespace vexa::app {

class AppCore;

struct StartupArguments {
  base::Clock clock;
  std::shared_ptr<WindowHandle> window;
  std::unique_ptr<PlatformServices> platform;
  AppEventSender sender;
};

// The SSH services' sink: every event goes to the UI thread as AppEvent::Ssh.
transport::SshEventSink ssh_event_sink(AppEventSender sender);

// The openers of the SSH pages, on the App's SSH services.
void register_ssh_pages(AppCore& app);

// The finished App, or why start-up could not finish.
std::expected<std::unique_ptr<App>, std::string> start_app(StartupArguments args);

}  // namespace vexa::app
