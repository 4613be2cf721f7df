// Sleeps for the per-thread runtimes.
#include "session/async.h"

namespace vexa::session {

// Waits on a steady_timer of the coroutine's own executor; the relative and the endless sleep both
// reduce to this one.
asio::awaitable<void> sleep_until(std::chrono::steady_clock::time_point when) {
  asio::steady_timer timer(co_await asio::this_coro::executor, when);
  std::error_code ignored;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  // The wait's error was swallowed above, so without this check a cancelled sleep would look like
  // an elapsed one.
  co_await throw_if_cancelled();
}

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  co_await sleep_until(std::chrono::steady_clock::now() + duration);
}

asio::awaitable<void> pending_forever() {
  co_await sleep_until(std::chrono::steady_clock::time_point::max());
}

}  // namespace vexa::session
