// SSH terminal sessions on threads of their own: the start that hands the application its
// channels at once, the thread that runs the driver on its own runtime and reports the end, and
// the texts and questions an ending produces.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/runtime_thread.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"
#include "ssh_client/ssh_error.h"
#include "ssh_client/ssh_target.h"
#include "transport/ssh_services.h"
#include "transport/sign_in_failure.h"
#include "transport/ssh_session_driver.h"

namespace vexa::transport {

// Starts the session's thread and returns its channels (with "Connecting" already queued).
[[nodiscard]] session::TransportChannels start_ssh_session(std::shared_ptr<SshServices> services, std::uint16_t columns,
                                                           std::uint16_t rows, ssh_client::SshTarget target,
                                                           std::uint64_t session_identity);

// The server a sign-in failure belongs to; none when the error is not one.
[[nodiscard]] std::optional<SignInFailure> auth_failed_server(const ssh_client::SshError& error);

// The exit report of a driver's outcome (texts through normalize_line_endings); host names the
// server in the texts that speak of it.
[[nodiscard]] session::SessionExit ssh_session_exit(
    const std::expected<SshSessionEnd, ssh_client::SshError>& outcome, std::string_view host);

// Runs the operation on a new single-threaded runtime on this thread; afterwards whatever it
// left running gets at most 250 ms before the runtime is torn down. Runtime when it cannot be
// built.
std::expected<SshSessionEnd, ssh_client::SshError> wait_session_end(
    std::function<asio::awaitable<std::expected<SshSessionEnd, ssh_client::SshError>>()> operation);

}  // namespace vexa::transport
