// The control-channel waits.
#include "transport/ssh_hold.h"

#include "session/async.h"

namespace vexa::transport {

using session::OneshotReceiver;
using session::QueueReceiver;
using session::Unit;

asio::awaitable<void> hold_session(QueueReceiver<ControlMessage>& control) {
  for (;;) {
    auto message = co_await control.receive();
    if (!message) co_await session::pending_forever();
    if (*message == ControlMessage::Stop) co_return;
  }
}

asio::awaitable<void> wait_cancelled(OneshotReceiver<Unit>& stop, QueueReceiver<ControlMessage>& control) {
  // The one-shot fires with a value or when its sender goes; either ends the wait.
  (void)co_await session::race(stop.receive(), hold_session(control));
}

}  // namespace vexa::transport
