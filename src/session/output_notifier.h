// The coalescing wake of a transport: producers raise it after queuing output, a notice or their
// exit report, and the installed OutputWaker runs once per burst until the consumer has found
// the queues empty again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vexa::session {

// The application's callback: both operations may be called from any thread at any time and
// must return quickly without calling back into the notifier.
class OutputWaker {
 public:
  virtual ~OutputWaker() = default;
  // Ask the UI thread to render soon.
  virtual void wake() = 0;
  // Tell the UI thread that this session showed its first activity (first output or its end).
  virtual void wake_session(std::uint64_t session_identity) = 0;
};

// Shared by the producers and the consumer; copies share the same flag and waker slot.
class OutputNotifier {
 public:
  OutputNotifier();

  // Raises the signal; the waker runs only when the flag was clear.
  void notify() const;

  // Installs or replaces the waker; wakes it once at once when a wake is already pending.
  void set_waker(std::shared_ptr<OutputWaker> waker) const;

  // The consumer clears the flag once it found nothing queued (and then looks once more).
  void clear_pending() const;
  [[nodiscard]] bool pending() const;

 private:
  struct State {
    std::atomic<bool> pending{false};
    std::mutex mutex;  // guards waker and the swap of pending
    std::shared_ptr<OutputWaker> waker;
  };
  std::shared_ptr<State> state_;
};

// Free form used by the transports.
inline void notify_output(const OutputNotifier& notifier) { notifier.notify(); }

}  // namespace vexa::session
