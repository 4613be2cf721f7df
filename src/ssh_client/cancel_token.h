// CancelToken: a cancellation signal shared between threads. The page or transfer that asks for
// remote-file work cancels it from its own thread; the work reads the flag between requests, and
// coroutines can wait for it with `cancelled` (ssh_client/cancel_wait.h); an SFTP channel's lost
// signal is one too.
#pragma once

#include <memory>

namespace vexa::session {
struct AsyncWaiter;
}  // namespace vexa::session

namespace vexa::ssh_client {

// Copies share one signal. A fresh token is not cancelled; once cancelled it stays so.
class CancelToken {
 public:
  CancelToken();

  // Sets the flag, then wakes every waiter. Safe from any thread.
  void cancel() const;
  // Reads the flag without waiting.
  [[nodiscard]] bool is_cancelled() const;

  // Waitable for `wait_any`: registration and the flag test happen under one lock, so a cancel
  // cannot fall between them.
  bool register_waiter(const std::shared_ptr<session::AsyncWaiter>& waiter) const;
  void unregister_waiter(const session::AsyncWaiter* waiter) const;

  friend bool operator==(const CancelToken& a, const CancelToken& b) { return a.state_ == b.state_; }

 private:
  // Out of line, so that the records holding a token do not parse the runtime's timers.
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vexa::ssh_client
