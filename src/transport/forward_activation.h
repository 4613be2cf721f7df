// Bringing one forward up on a tunnel's SSH connection and taking it down again: a listener on
// 127.0.0.1 with its accept task for a local or proxy forward; for a remote forward a routing
// entry and the server's "tcpip-forward" (given up after 8 seconds without an answer, so a
// silent server cannot hold the tunnel). The outcome is the forward's state entry.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/channel.h"
#include "ssh_client/forward_connection.h"
#include "ssh_client/forward_records.h"
#include "ssh_client/task_handle.h"
#include "transport/forward_manager.h"

namespace vexa::transport {

struct RunningForward {
  SavedForward forward;
  std::shared_ptr<ssh_client::ForwardShared> shared;
  std::optional<ssh_client::TaskHandle> accept_task;  // none: a remote forward
};

using RunningForwards = std::map<std::uint64_t, RunningForward>;

// What an activation uses of its tunnel.
struct ActivationContext {
  ForwardManager& manager;
  std::uint64_t server_id = 0;
  std::shared_ptr<ssh_client::ForwardConnection> connection;
  RunningForwards& running;
  session::QueueSender<ssh_client::ListenerFailure> failures;
  std::function<void()> on_change;  // each activation's ForwardShared announces through it
  std::chrono::steady_clock::duration reply_limit = ssh_client::kGlobalRequestLimit;
  std::chrono::steady_clock::duration restart_wait = std::chrono::seconds(2);
};

// Takes a running instance of the same forward down first, waits (at most 2 seconds) for a
// previous instance elsewhere to let go, then brings the forward up; the state becomes Running
// or Failed with the text to show.
asio::awaitable<void> activate_forward(ForwardStartRequest request, ActivationContext& context);

// Withdraws a remote forward from the server (its answer ignored), then ends the forward's tasks.
asio::awaitable<void> deactivate_forward(RunningForward entry, ActivationContext& context);

// Raises the stop flag (every open connection ends) and cancels the accept task, freeing the port.
asio::awaitable<void> end_forward_tasks(RunningForward entry);

// The labels of the running forwards by forward id.
[[nodiscard]] std::vector<std::string> running_forward_labels(const RunningForwards& running);

}  // namespace vexa::transport
