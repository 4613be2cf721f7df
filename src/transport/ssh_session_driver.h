// The body of one SSH terminal session on its thread's runtime: connect and sign in, open the
// shell within 20 s, announce the connection, run the shell's input and output until one side
// ends, disconnect (2 s) and say how it ended.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "session/channel.h"
#include "session/output_notifier.h"
#include "session/transport_session.h"
#include "ssh_client/disconnect_cause.h"
#include "ssh_client/ssh_error.h"
#include "ssh_client/ssh_target.h"
#include "transport/connection_registry.h"
#include "transport/ssh_services.h"

namespace vexa::transport {

enum class SshEndReason : std::uint8_t {
  Closed = 0,          // the server closed the shell channel (or its stream ended)
  Stopped = 1,         // stopped or cancelled from the application side
  ConnectionLost = 2,  // no answer to a probe, or a channel that ended after a connection failure
  OutputClosed = 3,    // the application no longer reads the output
  InputClosed = 4,     // the input queue closed and the output did not end within 3 s
  ResizeClosed = 5,    // the resize channel closed and the output did not end within 3 s
};

struct SshSessionEnd {
  std::optional<std::uint32_t> exit_status;
  bool signalled = false;
  SshEndReason reason = SshEndReason::Closed;
  ssh_client::DisconnectCause::Cause detail;
};

// Everything the driver owns for its life.
struct SshDriverInputs {
  ssh_client::SshTarget target;
  std::shared_ptr<SshServices> services;
  std::uint16_t columns = 80;
  std::uint16_t rows = 24;
  session::QueueReceiver<session::Bytes> input;
  session::WatchReceiver<session::TerminalSize> resize;
  session::QueueSender<session::OutputChunk> output;
  session::OutputNotifier notifier;
  session::QueueSender<session::SessionNotice> notices;
  session::OneshotSender<session::Unit> connected;
  session::OneshotReceiver<session::Unit> stop;
  session::QueueReceiver<ControlMessage> control;
  std::uint64_t session_identity = 0;
};

asio::awaitable<std::expected<SshSessionEnd, ssh_client::SshError>> ssh_session_driver(SshDriverInputs inputs);

}  // namespace vexa::transport
