// The tunnel: the worker of one saved server's forwards. On its own thread and runtime it
// resolves the server, registers its connection, connects once (collecting start and stop
// commands meanwhile), brings its forwards up one after another, and then serves commands,
// liveness checks, stop requests, listener failures and the end of the connection. A connection
// lost under running forwards is made again, after a wait that grows with each failed attempt,
// and the forwards that ran come back on it; meanwhile they show that they wait, and a stop
// takes a forward out. A failed first connect, or a reconnect that needs the user (a host key,
// a sign-in), ends the tunnel: every forward shows why, and only starts still queued go on to a
// new tunnel.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/channel.h"
#include "ssh_client/forward_connection.h"
#include "ssh_client/ssh_error.h"
#include "ssh_client/ssh_target.h"
#include "transport/connection_registry.h"
#include "transport/forward_manager.h"

namespace vexa::transport {

// The tunnel's entry among the live connections; dropping it unregisters.
class TunnelRegistration {
 public:
  virtual ~TunnelRegistration() = default;
  // The labels of the running forwards, by forward id.
  virtual void update_details(std::vector<std::string> labels) = 0;
};

// What a tunnel uses of the SSH services.
class TunnelServices {
 public:
  virtual ~TunnelServices() = default;
  [[nodiscard]] virtual ForwardManager& forward_manager() = 0;
  // Announces a change of a running forward (its connection count).
  [[nodiscard]] virtual std::function<void()> forward_change_sink() = 0;
  [[nodiscard]] virtual std::expected<ssh_client::SshTarget, std::string> resolve_server(std::uint64_t server_id) = 0;
  // Whether a refused sign-in can be answered by asking the user.
  [[nodiscard]] virtual bool catalog_signs_in() = 0;
  [[nodiscard]] virtual std::unique_ptr<TunnelRegistration> register_connection(
      std::string label, session::QueueSender<ControlMessage> control) = 0;
  virtual asio::awaitable<std::expected<std::shared_ptr<ssh_client::ForwardConnection>, ssh_client::SshError>>
  connect_for_tunnel(const ssh_client::SshTarget& target) = 0;
};

struct TunnelTimings {
  std::chrono::steady_clock::duration disconnect_limit = std::chrono::seconds(2);
  std::chrono::steady_clock::duration reply_limit = ssh_client::kGlobalRequestLimit;
  std::chrono::steady_clock::duration restart_wait = std::chrono::seconds(2);
};

// The wait before an attempt to reconnect (`attempt` 0 the first after the loss): 1 s, doubled
// for each attempt after it up to 60 s, and shortened by up to a fifth as `jitter` (0 to 1)
// says, so that the tunnels that lost one server do not all come back at the same moment.
[[nodiscard]] std::chrono::milliseconds reconnect_delay(unsigned attempt, double jitter);

// Runs the server's tunnel to its end; every failure becomes a forward state.
asio::awaitable<void> run_tunnel(std::shared_ptr<TunnelServices> services, std::uint64_t server_id,
                                 WorkerChannel channel, TunnelTimings timings = {});

// The body of a forward worker thread: the tunnel on a runtime of its own.
void run_forward_worker_thread(std::shared_ptr<TunnelServices> services, std::uint64_t server_id,
                               WorkerChannel channel);

// A launcher for the manager that starts runtime threads ("vexa-ssh-forwar"), each holding the
// services that `services` gives (none once they are gone).
[[nodiscard]] ForwardManager::WorkerLauncher forward_worker_launcher(
    std::function<std::shared_ptr<TunnelServices>()> services);

}  // namespace vexa::transport
