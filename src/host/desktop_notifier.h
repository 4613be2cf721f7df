// DesktopNotifier: system notifications through the desktop's notification service on the
// session bus. Each session has at most one notification: a new one replaces it and a
// withdrawal closes it; clicking one posts AppEvent::ActivateSession for its session. Without a
// bus or a service nothing is shown and nothing is reported.
#pragma once

#include <cstdint>
#include <memory>

#include "app/model/app_event.h"
#include "app/model/platform_services.h"

namespace vexa::host {

class DesktopNotifier {
 public:
  // Connects to the session bus in the background at the first notification, which waits for
  // it.
  explicit DesktopNotifier(app::AppEventSender sender);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void show(const app::ToastRequest& toast);
  void withdraw(std::uint64_t session);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vexa::host
