// SshConnectionRegistry: every live SSH connection of the process (terminal sessions,
// remote-files sessions, tunnels), each with the sending end of its control channel. A
// connection registers when it starts and is removed when its guard goes. The application asks
// all of them at once to check that their servers still answer, or to stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "session/channel.h"

namespace vexa::transport {

// What the control channel carries: a liveness check, or a request to end the connection.
// Every holder of a control receiver honours both.
enum class ControlMessage { Probe, Stop };

struct TerminalConnection {
  friend bool operator==(const TerminalConnection&, const TerminalConnection&) = default;
};
struct FilesConnection {
  friend bool operator==(const FilesConnection&, const FilesConnection&) = default;
};
struct ForwardsConnection {
  std::vector<std::string> forwards;
  friend bool operator==(const ForwardsConnection&, const ForwardsConnection&) = default;
};
using ConnectionDetails = std::variant<TerminalConnection, FilesConnection, ForwardsConnection>;

struct ConnectionSnapshotEntry {
  std::string label;
  ConnectionDetails details;
  friend bool operator==(const ConnectionSnapshotEntry&, const ConnectionSnapshotEntry&) = default;
};
using ConnectionObserver = std::function<void(const std::vector<ConnectionSnapshotEntry>&)>;

class SshConnectionRegistry;

// Unregisters its entry when released.
class ConnectionGuard {
 public:
  ConnectionGuard(std::shared_ptr<SshConnectionRegistry> registry, std::uint64_t id)
      : registry_(std::move(registry)), id_(id) {}
  ConnectionGuard(ConnectionGuard&& other) noexcept
      : registry_(std::move(other.registry_)), id_(other.id_) {}
  ConnectionGuard& operator=(ConnectionGuard&&) = delete;
  ~ConnectionGuard();
  [[nodiscard]] std::uint64_t id() const { return id_; }
  void update_details(ConnectionDetails details);

 private:
  std::shared_ptr<SshConnectionRegistry> registry_;
  std::uint64_t id_;
};

class SshConnectionRegistry : public std::enable_shared_from_this<SshConnectionRegistry> {
 public:
  // The observer is called with the lock held after every change; it must not call back.
  void set_observer(ConnectionObserver observer);

  // Ids come from a counter and are never handed out twice.
  [[nodiscard]] ConnectionGuard register_connection(session::QueueSender<ControlMessage> control, std::string label,
                                                    ConnectionDetails details);
  // The number of connections told (those whose receiver is still there).
  std::size_t probe_all_connections();
  std::size_t cancel_all_connections();

 private:
  friend class ConnectionGuard;
  struct Entry {
    std::string label;
    ConnectionDetails details;
    session::QueueSender<ControlMessage> control;
    std::uint64_t id;
  };
  void unregister_connection(std::uint64_t id);
  void update_connection_details(std::uint64_t id, ConnectionDetails details);
  std::size_t send_to_all(ControlMessage message);
  void notify_locked();

  std::mutex mutex_;
  std::vector<Entry> entries_;
  ConnectionObserver observer_;
  std::atomic<std::uint64_t> next_id_{0};
};

}  // namespace vexa::transport
