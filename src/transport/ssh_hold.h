// Waits on a connection's control channel while other work runs: probe requests that arrive
// meanwhile are taken off it (only a running terminal session acts on them), and a stop request
// ends the wait, so every holder honours it. Also the terminal session's cancel wait.
#pragma once

#include <asio/awaitable.hpp>

#include "session/channel.h"
#include "session/transport_session.h"
#include "transport/connection_registry.h"

namespace vexa::transport {

// Discards probe requests; completes when a stop request arrives. A closed channel is waited on
// for ever (the caller's other work decides).
asio::awaitable<void> hold_session(session::QueueReceiver<ControlMessage>& control);

// Completes when the session's stop one-shot fires (sent, or its sender dropped) or a stop
// request arrives, discarding probe requests meanwhile.
asio::awaitable<void> wait_cancelled(session::OneshotReceiver<session::Unit>& stop,
                                     session::QueueReceiver<ControlMessage>& control);

}  // namespace vexa::transport
