// SSH terminal sessions on threads of their own: the start that hands the application its
// channels at once (the thread runs the driver on its own runtime and reports the end), and the
// server a failed sign-in asks about.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/runtime_thread.h"
#include "session/transport_channels.h"
#include "session/transport_session.h"
#include "ssh_client/ssh_error.h"
#include "ssh_client/ssh_target.h"
#include "transport/ssh_services.h"
#include "transport/sign_in_failure.h"

namespace vexa::transport {

// Starts the session's thread and returns its channels (with "Connecting" already queued).
[[nodiscard]] session::TransportChannels start_ssh_session(std::shared_ptr<SshServices> services, std::uint16_t columns,
                                                           std::uint16_t rows, ssh_client::SshTarget target,
                                                           std::uint64_t session_identity);

// The server a sign-in failure belongs to; none when the error is not one.
[[nodiscard]] std::optional<SignInFailure> auth_failed_server(const ssh_client::SshError& error);

}  // namespace vexa::transport
