// Coroutine helpers for the per-thread Asio runtimes, on top of the waits of wait_any.h: a
// change signal for one thread, a value another thread delivers, spawned tasks, races of several
// operations and sleeps. Every wait here is cancellable.
//
// A cancelled coroutine unwinds with Asio's operation_aborted error; races catch it for the
// branches they drop, so it only travels further when the whole race was cancelled.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "session/wait_any.h"

namespace vexa::session {

// A signal within one thread: `notify` wakes everything that waits for a change since a
// generation it saw.
class ChangeSignal {
 public:
  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  void notify() {
    ++generation_;
    waiters_.wake_all();
  }

  // Waitable for `wait_any`: ready once the generation differs from `seen`.
  class Since {
   public:
    Since(ChangeSignal& signal, std::uint64_t seen) : signal_(&signal), seen_(seen) {}
    bool register_waiter(const std::shared_ptr<AsyncWaiter>& waiter) {
      if (signal_->generation_ != seen_) return true;
      signal_->waiters_.add(waiter);
      return false;
    }
    void unregister_waiter(const AsyncWaiter* waiter) { signal_->waiters_.remove(waiter); }

   private:
    ChangeSignal* signal_;
    std::uint64_t seen_;
  };

  // Waits until the generation differs from `seen`.
  asio::awaitable<void> wait(std::uint64_t seen) {
    Since since(*this, seen);
    co_await wait_any(since);
  }

 private:
  std::uint64_t generation_ = 0;
  WaitList waiters_;
};

// A value another thread delivers once (a blocking call run on a thread of its own). The
// waiting coroutine may give up at any time; a value delivered after that is dropped.
template <class T>
class CrossThreadResult {
 public:
  void deliver(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    waiters_.wake_all();
  }
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }
  bool register_waiter(const std::shared_ptr<AsyncWaiter>& waiter) {
    std::lock_guard lock(mutex_);
    if (value_) return true;
    waiters_.add(waiter);
    return false;
  }
  void unregister_waiter(const AsyncWaiter* waiter) {
    std::lock_guard lock(mutex_);
    waiters_.remove(waiter);
  }
  // Waits for the value (cancellable).
  asio::awaitable<T> wait() {
    for (;;) {
      if (auto value = take()) co_return std::move(*value);
      co_await wait_any(*this);
    }
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  WaitList waiters_;
};

// Sleeps for the duration (cancellable).
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

// Sleeps until the instant (cancellable).
asio::awaitable<void> sleep_until(std::chrono::steady_clock::time_point when);

// Waits for ever (until cancelled).
asio::awaitable<void> pending_forever();

// A task started on its own beside the caller: it can be aborted, and joined for its value or
// the reason it did not finish (aborted, or failed with an exception). Dropping the handle
// leaves the task running.
template <class T>
class SpawnedTask {
 public:
  static SpawnedTask spawn(asio::any_io_executor executor, asio::awaitable<T> task) {
    auto state = std::make_shared<State>();
    asio::co_spawn(
        executor, [state, task = std::move(task)]() mutable -> asio::awaitable<void> {
          state->result.emplace(co_await std::move(task));
        },
        asio::bind_cancellation_slot(state->cancel.slot(), [state](std::exception_ptr failure) {
          if (!state->result) state->result.emplace(std::unexpected(failure_text(failure)));
          state->done.notify();
        }));
    return SpawnedTask(std::move(state));
  }

  void abort() { state_->cancel.emit(asio::cancellation_type::all); }
  [[nodiscard]] bool finished() const { return state_->result.has_value(); }

  asio::awaitable<std::expected<T, std::string>> join() {
    auto state = state_;
    while (!state->result) co_await state->done.wait(state->done.generation());
    co_return std::move(*state->result);
  }

 private:
  struct State {
    std::optional<std::expected<T, std::string>> result;
    ChangeSignal done;
    asio::cancellation_signal cancel;
  };
  explicit SpawnedTask(std::shared_ptr<State> state) : state_(std::move(state)) {}
  static std::string failure_text(std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
      if (error.code() == asio::error::operation_aborted) return "task was cancelled";
      return error.what();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "task ended without a result";
  }
  std::shared_ptr<State> state_;
};

namespace detail {

template <class T>
using RaceValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
asio::awaitable<std::optional<RaceValue<T>>> race_branch(asio::awaitable<T> branch) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(branch);
    co_return std::monostate{};
  } else {
    co_return co_await std::move(branch);
  }
}

template <std::size_t I, class Variant, class Tuple>
void take_winner(std::size_t winner, std::optional<Variant>& out, Tuple& results) {
  if (winner != I) return;
  if (auto& error = std::get<1 + 2 * I>(results)) std::rethrow_exception(error);
  out.emplace(std::in_place_index<I>, std::move(*std::get<2 + 2 * I>(results)));
}

template <class Variant, class Tuple, std::size_t... I>
Variant pick_winner(std::size_t winner, Tuple& results, std::index_sequence<I...>) {
  std::optional<Variant> out;
  (take_winner<I>(winner, out, results), ...);
  return std::move(*out);
}

}  // namespace detail

// Runs the branches at once; the first to finish wins and the others are cancelled and awaited
// until they have unwound. The result is the winner's value at its index (void branches give
// std::monostate). When the race itself is cancelled, that cancellation propagates.
template <class... T>
asio::awaitable<std::variant<detail::RaceValue<T>...>> race(asio::awaitable<T>... branches) {
  using Variant = std::variant<detail::RaceValue<T>...>;
  auto executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(
      executor, detail::race_branch(std::move(branches)), asio::experimental::deferred)...);
  auto results =
      co_await group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  const std::size_t winner = std::get<0>(results)[0];
  co_return detail::pick_winner<Variant>(winner, results, std::index_sequence_for<T...>{});
}

// Runs the operations at once and gives their values in the order given, once every one has
// ended. A cancel of the whole reaches every operation. Pairs of halves, each a parallel group
// of two, so any number of operations takes a group type of its own only once.
template <class T>
asio::awaitable<std::vector<T>> all_together(std::vector<asio::awaitable<T>> operations) {
  std::vector<T> values;
  if (operations.size() <= 1) {
    for (auto& operation : operations) values.push_back(co_await std::move(operation));
    co_return values;
  }
  const auto half = operations.begin() + static_cast<std::ptrdiff_t>(operations.size() / 2);
  std::vector<asio::awaitable<T>> later(std::make_move_iterator(half), std::make_move_iterator(operations.end()));
  operations.erase(half, operations.end());
  auto executor = co_await asio::this_coro::executor;
  auto [order, first_error, first, later_error, rest] =
      co_await asio::experimental::make_parallel_group(
          asio::co_spawn(executor, all_together(std::move(operations)), asio::experimental::deferred),
          asio::co_spawn(executor, all_together(std::move(later)), asio::experimental::deferred))
          .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
  if (first_error) std::rethrow_exception(first_error);
  if (later_error) std::rethrow_exception(later_error);
  values = std::move(first);
  values.insert(values.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  co_return values;
}

// The operation's result, or none when the time ran out first (the operation is cancelled).
template <class T>
asio::awaitable<std::optional<detail::RaceValue<T>>> with_timeout(
    asio::awaitable<T> operation, std::chrono::steady_clock::duration limit) {
  auto outcome = co_await race(std::move(operation), sleep_for(limit));
  if (outcome.index() == 1) co_return std::nullopt;
  co_return std::move(std::get<0>(outcome));
}

}  // namespace vexa::session
