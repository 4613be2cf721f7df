// The waiters behind every channel and every cancellable wait of the per-thread runtimes: the
// lists a channel end keeps, and what a thing must offer for a coroutine to wait on it. How a
// coroutine waits (session/wait_any.h) is for the loops' own code.
#pragma once

#include <concepts>
#include <condition_variable>
#include <memory>
#include <utility>
#include <vector>

namespace vexa::session {

// One coroutine waiting on one or more things (session/wait_any.h).
struct AsyncWaiter;

// The waiters of one side of something. The owner calls every member under its own lock (or
// from its one thread).
class WaitList {
 public:
  void add(std::shared_ptr<AsyncWaiter> waiter) { async_.push_back(std::move(waiter)); }
  void remove(const AsyncWaiter* waiter) {
    std::erase_if(async_, [&](const auto& w) { return w.get() == waiter; });
  }
  // Wakes every waiter once; async waiters register again if they still have to wait.
  void wake_all() {
    if (!async_.empty()) wake_async();
    blocking_.notify_all();
  }
  // Where blocking (thread) waiters sleep, with the owner's mutex.
  std::condition_variable& blocking() { return blocking_; }

 private:
  // Posts each async waiter's wake to its executor, and forgets them.
  void wake_async();

  std::vector<std::shared_ptr<AsyncWaiter>> async_;
  std::condition_variable blocking_;
};

// Something an async wait can watch: `register_waiter` checks readiness and registers the
// waiter only when not ready, atomically, so no wake can fall between the check and the
// registration.
template <class W>
concept Waitable = requires(W& w, const std::shared_ptr<AsyncWaiter>& waiter) {
  { w.register_waiter(waiter) } -> std::same_as<bool>;
  w.unregister_waiter(waiter.get());
};

}  // namespace vexa::session
