// PageRequest: work that a page (or a prompt's answer) asks the App to run, carried by
// AppAction::Request to App::run_page_request. The issues whose pages start background work add
// their variants here (transfers, remote files, pickers, container jobs) with their handlers.
#pragma once

#include <cstdint>
#include <variant>

#include "app/container_job.h"
#include "app/launcher.h"

#include "render/session_id.h"

namespace vexa::app {

struct PageRequest {
  // Restarts the ended session in its own tab, to the same server or shell.
  struct ReconnectSession {
    render::SessionId session;
  };

  // Runs the container job; its outcomes come back as ContainerJobResults under the number.
  struct RunContainerJob {
    std::uint64_t request = 0;
    ContainerJob job;
  };
  // Stops the build running under the number.
  struct CancelContainerJob {
    std::uint64_t request = 0;
  };

  // Opens the terminal launch in a new tab of the focused dock.
  struct OpenTab {
    LaunchRequest request;
  };

  using Value = std::variant<ReconnectSession, RunContainerJob, CancelContainerJob, OpenTab>;

  template <class T>
    requires std::constructible_from<Value, T>
  PageRequest(T&& request) : value(std::forward<T>(request)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
