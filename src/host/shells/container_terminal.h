// Container tabs: a shell in a container of the machine (a terminal of the engine's own over
// the upgraded exec stream) or a container's log stream, behind the same channels as any
// other session transport. Starting never fails here: what goes wrong reaches the tab as its
// exit report.
#pragma once

#include <asio/any_io_executor.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/runtime_thread.h"
#include "session/launch_labels.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"

namespace vexa::host::shells {

namespace container_targets {
struct Shell {
  std::string id;
  std::optional<std::string> shell;  // none: the container's label, else /bin/sh
};
struct Logs {
  std::string id;
};
}  // namespace container_targets
using ContainerTerminalTarget = std::variant<container_targets::Shell, container_targets::Logs>;

// None for kinds that are no container tab.
[[nodiscard]] std::optional<ContainerTerminalTarget> container_terminal_target(const session::ShellKind& kind);

// The session and its streams run on threads from `start`.
[[nodiscard]] session::TransportChannels launch_container_terminal(
    const asio::any_io_executor& runtime, std::uint16_t columns, std::uint16_t rows,
    ContainerTerminalTarget target,
    const base::ThreadStart& start = base::start_plain_runtime_thread);

// Log bytes for a terminal: a bare LF becomes CR LF; `previous` carries the last byte across
// reads, so a CR LF split by a read boundary stays one CR LF.
void append_log_bytes(std::string_view bytes, char& previous, session::Bytes& out);

}  // namespace vexa::host::shells
