// Waits on a connection's control channel while other work runs: a stop request ends the wait,
// so every holder honours it; probe requests are taken off it, and where the connection is up
// they check that its server still answers. Also the terminal session's cancel wait.
#pragma once

#include <asio/awaitable.hpp>

#include <memory>

#include "session/channel.h"
#include "session/transport_session.h"
#include "ssh_client/session_io.h"
#include "transport/connection_registry.h"

namespace vexa::transport {

// Discards probe requests; completes when a stop request arrives. A closed channel is waited on
// for ever (the caller's other work decides).
asio::awaitable<void> hold_session(session::QueueReceiver<ControlMessage>& control);

enum class ControlEnd { ProbeUnanswered, Stop };

// The control channel of a connection that is up: a probe request starts a liveness probe of its
// session (one at a time, a request meanwhile is dropped). Completes when a probe got no answer
// or a stop request came; once the channel has closed, only a running probe can end the wait.
asio::awaitable<ControlEnd> serve_control(std::shared_ptr<ssh_client::SessionIo> io,
                                          session::QueueReceiver<ControlMessage>& control);

// Completes when the session's stop one-shot fires (sent, or its sender dropped) or a stop
// request arrives, discarding probe requests meanwhile.
asio::awaitable<void> wait_cancelled(session::OneshotReceiver<session::Unit>& stop,
                                     session::QueueReceiver<ControlMessage>& control);

}  // namespace vexa::transport
