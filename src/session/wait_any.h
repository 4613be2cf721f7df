// How a coroutine of the per-thread Asio runtimes waits on the things of wait_list.h: until one
// of several is ready, cancellably. A frame destroyed while it waits (its io_context shutting
// down) leaves nothing registered anywhere. Only code that runs on a loop includes this.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/error.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/system_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <memory>
#include <system_error>
#include <tuple>
#include <utility>

#include "session/wait_list.h"

namespace vexa::session {

// The timer lives in the waiting frame and is touched only on the executor's thread; a wake
// posts a cancel of it there.
struct AsyncWaiter {
  asio::any_io_executor executor;
  asio::steady_timer* timer = nullptr;
};

// Throws operation_aborted when the running coroutine has been asked to stop.
inline asio::awaitable<void> throw_if_cancelled() {
  const auto state = co_await asio::this_coro::cancellation_state;
  if (state.cancelled() != asio::cancellation_type::none) {
    throw asio::system_error(asio::error::operation_aborted);
  }
}

namespace detail {

// Removes a waiter from everything it was registered with, also when the waiting frame is
// destroyed while suspended.
template <class... W>
class WaitScope {
 public:
  explicit WaitScope(std::shared_ptr<AsyncWaiter> waiter, W&... watched)
      : waiter_(std::move(waiter)), watched_(&watched...) {}
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
  ~WaitScope() {
    std::apply([&](auto*... w) { (w->unregister_waiter(waiter_.get()), ...); }, watched_);
    waiter_->timer = nullptr;
  }

 private:
  std::shared_ptr<AsyncWaiter> waiter_;
  std::tuple<W*...> watched_;
};

}  // namespace detail

// Waits until at least one of the watched things is ready, or until the deadline. After it
// returns the caller looks at them (and at the clock) in the order it prefers.
template <Waitable... W>
asio::awaitable<void> wait_any_until(std::chrono::steady_clock::time_point deadline, W&... watched) {
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, deadline);
  auto waiter = std::make_shared<AsyncWaiter>(executor, &timer);
  {
    detail::WaitScope<W...> scope(waiter, watched...);
    // Registers with each in turn until one is already ready.
    const bool ready = (watched.register_waiter(waiter) || ...);
    if (!ready) {
      std::error_code ignored;
      co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
  }
  co_await throw_if_cancelled();
}

// Waits until at least one of the watched things is ready. After it returns the caller looks at
// them in the order it prefers.
template <Waitable... W>
asio::awaitable<void> wait_any(W&... watched) {
  co_await wait_any_until(std::chrono::steady_clock::time_point::max(), watched...);
}

}  // namespace vexa::session
