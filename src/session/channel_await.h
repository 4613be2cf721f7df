// A coroutine's ways with the channels of channel.h: waiting for a value, for room to send and
// for a change, each cancellable and ending cleanly when the io_context is destroyed. Only code
// that runs on a loop includes this.
#pragma once

#include <asio/awaitable.hpp>

#include <expected>
#include <type_traits>
#include <utility>

#include "session/channel.h"
#include "session/wait_any.h"

namespace vexa::session {

// The next value, waiting in the coroutine; Closed once the senders are gone.
template <class Receiver, class T>
asio::awaitable<std::expected<T, RecvError>> receive(detail::ReceiveWays<Receiver, T>& receiver) {
  for (;;) {
    auto value = receiver.try_receive();
    if (value || value.error() == RecvError::Closed) co_return value;
    co_await wait_any(receiver);
  }
}

// Queues the value, waiting in the coroutine while a bounded queue is full. False: receiver
// gone (the value is dropped).
template <class T>
asio::awaitable<bool> send(QueueSender<T>& sender, std::type_identity_t<T> value) {
  for (;;) {
    auto sent = sender.try_send(std::move(value));
    if (sent) co_return true;
    if (sent.error().first == SendError::Closed) co_return false;
    value = std::move(sent.error().second);
    co_await wait_any(sender);
  }
}

// The newest value once it changed since the last take; Closed once the sender is gone.
template <class T>
asio::awaitable<std::expected<T, RecvError>> changed(WatchReceiver<T>& receiver) {
  for (;;) {
    auto value = receiver.try_changed();
    if (value || value.error() == RecvError::Closed) co_return value;
    co_await wait_any(receiver);
  }
}

}  // namespace vexa::session
