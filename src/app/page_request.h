// PageRequest: work that a page (or a prompt's answer) asks the App to run, carried by
// AppAction::Request to App::run_page_request. The issues whose pages start background work add
// their variants here (transfers, remote files, pickers, container jobs) with their handlers.
#pragma once

#include <cstdint>
#include <variant>

#include "render/session_id.h"

namespace vexa::app {

struct PageRequest {
  // Restarts the ended session in its own tab, to the same server or shell.
  struct ReconnectSession {
    render::SessionId session;
  };

  // Opens a picker; its outcome comes back to the pages as a PickerOutcome with this id.
  struct PickFiles {
    std::uint64_t request = 0;
  };
  struct PickFolder {
    std::uint64_t request = 0;
  };
  // Shows the settings file in the desktop's file manager.
  struct RevealSettingsFile {};
  using Value = std::variant<ReconnectSession, PickFiles, PickFolder, RevealSettingsFile>;

  template <class T>
    requires std::constructible_from<Value, T>
  PageRequest(T&& request) : value(std::forward<T>(request)) {}  // NOLINT: implicit by design

  Value value;
};

}  // namespace vexa::app
