// TaskHandle: a coroutine spawned on this thread's runtime that its owner can cancel and then wait
// for until it has unwound (whatever it ended with, an exception included, is dropped).
#pragma once

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>

#include <exception>
#include <memory>

#include "session/async.h"

namespace vexa::ssh_client {

class TaskHandle {
 public:
  TaskHandle() = default;

  template <class Executor>
  static TaskHandle spawn(const Executor& executor, asio::awaitable<void> task) {
    TaskHandle handle;
    handle.state_ = std::make_shared<State>();
    asio::co_spawn(executor, std::move(task),
                   asio::bind_cancellation_slot(handle.state_->cancel.slot(), [state = handle.state_](std::exception_ptr) {
                     state->finished = true;
                     state->done.notify();
                   }));
    return handle;
  }

  [[nodiscard]] bool finished() const { return !state_ || state_->finished; }

  // Asks the task to stop and waits until it has ended.
  asio::awaitable<void> cancel_and_join() {
    if (!state_) co_return;
    auto state = state_;
    if (!state->finished) state->cancel.emit(asio::cancellation_type::terminal);
    while (!state->finished) co_await state->done.wait(state->done.generation());
  }

 private:
  struct State {
    asio::cancellation_signal cancel;
    session::ChangeSignal done;
    bool finished = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vexa::ssh_client
