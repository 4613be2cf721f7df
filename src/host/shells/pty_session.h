// Starting a local shell on a pseudo-terminal: the spec becomes a running process with its
// reader and writer threads and its control, exit, launch-notice and (when asked) kitty
// keyboard tasks, or an error text saying why it could not start.
#pragma once

#include <asio/any_io_executor.hpp>
#include <cstdint>
#include <expected>
#include <string>

#include "base/runtime_thread.h"
#include "desktop/shell_launch_spec.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"

namespace vexa::host::shells {

// The tasks run on `runtime` (a strand of it per shell), the reader and writer on threads from
// `start`. Errors are the UI texts "{program} was not found. ..." and "Could not start
// {program}: {error}"; a reader or writer that cannot start ends the session at once, its shell
// with it, with the latter text as its exit report.
[[nodiscard]] std::expected<session::TransportChannels, std::string> spawn_pty_session(
    const asio::any_io_executor& runtime, std::uint16_t cols, std::uint16_t rows,
    desktop::ShellLaunchSpec spec,
    const base::ThreadStart& start = base::start_plain_runtime_thread);

}  // namespace vexa::host::shells
