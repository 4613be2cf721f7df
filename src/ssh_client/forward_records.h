// The records a running forward's parts hand to one another: ForwardShared (one per activation:
// its stop flag, its live connection count and the change callback), the report of a listener
// that failed for good, and the per-connection table that routes the server's forwarded-tcpip
// channels to their remote forward by server-side port.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/io_error.h"
#include "session/wait_list.h"
#include "ssh_client/poison_mutex.h"

namespace vexa::ssh_client {

// A flag that goes from false to true once. It is raised and watched on the forward's own thread
// only; waiting for it (session::wait_any) costs no thread.
class StopFlag {
 public:
  [[nodiscard]] bool raised() const { return raised_; }
  void raise() {
    if (raised_) return;
    raised_ = true;
    waiters_.wake_all();
  }
  // Waitable: ready once the flag is raised, for good.
  bool register_waiter(const std::shared_ptr<session::AsyncWaiter>& waiter) {
    if (raised_) return true;
    waiters_.add(waiter);
    return false;
  }
  void unregister_waiter(const session::AsyncWaiter* waiter) { waiters_.remove(waiter); }

 private:
  bool raised_ = false;
  session::WaitList waiters_;
};

class ForwardShared {
 public:
  explicit ForwardShared(std::function<void()> on_change) : on_change_(std::move(on_change)) {}

  // Raises the stop flag; every connection of this activation ends. Raising it again is harmless.
  void signal_stop() { stop_.raise(); }
  [[nodiscard]] StopFlag& stop() { return stop_; }

  // Read from any thread.
  [[nodiscard]] std::uint64_t connection_count() const { return connections_.load(std::memory_order_relaxed); }

  // A tracked connection started or ended; each posts a change.
  void connection_opened() {
    connections_.fetch_add(1, std::memory_order_relaxed);
    changed();
  }
  void connection_closed() {
    connections_.fetch_sub(1, std::memory_order_relaxed);
    changed();
  }

 private:
  void changed() {
    if (on_change_) on_change_();
  }

  std::function<void()> on_change_;
  StopFlag stop_;
  std::atomic<std::uint64_t> connections_{0};
};

struct ListenerFailure {
  std::uint64_t forward_id = 0;
  base::IoError error;
};

struct RemoteForwardTarget {
  std::string host;  // on this device, as saved
  std::uint16_t port = 0;
  std::shared_ptr<ForwardShared> shared;
};

class RemoteForwardTable {
 public:
  // Replaces an earlier entry of the port. A poisoned lock drops the target.
  void insert(std::uint32_t port, RemoteForwardTarget target);
  void remove(std::uint32_t port);
  // A copy of the port's entry; none when there is none or the lock is poisoned.
  [[nodiscard]] std::optional<RemoteForwardTarget> lookup(std::uint32_t port);

 private:
  PoisonMutex mutex_;
  std::unordered_map<std::uint32_t, RemoteForwardTarget> targets_;
};

}  // namespace vexa::ssh_client
