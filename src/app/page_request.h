// PageRequest: work that a page (or a prompt's answer) asks the App to run, carried by
// AppAction::Request to App::run_page_request. The issues whose pages start background work add
// their variants here (transfers, remote files, pickers, container jobs) with their handlers.
#pragma once

#include <variant>

#include "render/session_id.h"

namespace vexa::app {

struct PageRequest {
  // Restarts the ended session in its own tab, to the same server or shell.
  struct ReconnectSession {
    render::SessionId session;
  };

  using Value = std::variant<ReconnectSession>;

  template <class T>
    requires std::constructible_from<Value, T>
  PageRequest(T&& request) : value(std::forward<T>(request)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
