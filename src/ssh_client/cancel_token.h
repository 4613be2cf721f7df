// CancelToken: a cancellation signal shared between threads. The page or transfer that asks for
// remote-file work cancels it from its own thread; the work reads the flag between requests, and
// coroutines can wait for it (an SFTP channel's lost signal is one too).
#pragma once

#include <asio/awaitable.hpp>

#include <atomic>
#include <memory>
#include <mutex>

#include "session/async.h"

namespace vexa::ssh_client {

// Copies share one signal. A fresh token is not cancelled; once cancelled it stays so.
class CancelToken {
 public:
  CancelToken() : state_(std::make_shared<State>()) {}

  // Sets the flag, then wakes every waiter. Safe from any thread.
  void cancel() const;
  // Reads the flag without waiting.
  [[nodiscard]] bool is_cancelled() const { return state_->cancelled.load(std::memory_order_acquire); }
  // Completes once the token is cancelled (at once when it already is).
  [[nodiscard]] asio::awaitable<void> cancelled() const;

  // Waitable for `wait_any`: registration and the flag test happen under one lock, so a cancel
  // cannot fall between them.
  bool register_waiter(const std::shared_ptr<session::AsyncWaiter>& waiter) const;
  void unregister_waiter(const session::AsyncWaiter* waiter) const;

  friend bool operator==(const CancelToken& a, const CancelToken& b) { return a.state_ == b.state_; }

 private:
  struct State {
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    session::WaitList waiters;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vexa::ssh_client
