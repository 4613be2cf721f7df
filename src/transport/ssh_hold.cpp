// The control-channel waits.
#include "transport/ssh_hold.h"

#include "session/async.h"
#include "session/channel_await.h"
#include "ssh_client/connection.h"

namespace vexa::transport {

using session::OneshotReceiver;
using session::QueueReceiver;
using session::Unit;

asio::awaitable<void> hold_session(QueueReceiver<ControlMessage>& control) {
  for (;;) {
    auto message = co_await session::receive(control);
    if (!message) co_await session::pending_forever();
    if (*message == ControlMessage::Stop) co_return;
  }
}

asio::awaitable<ControlEnd> serve_control(std::shared_ptr<ssh_client::SessionIo> io,
                                          QueueReceiver<ControlMessage>& control) {
  auto executor = co_await asio::this_coro::executor;
  std::optional<session::SpawnedTask<bool>> probe;
  for (;;) {
    std::optional<std::expected<ControlMessage, session::RecvError>> message;
    if (probe) {
      auto next = co_await session::race(probe->join(), session::receive(control));
      if (next.index() == 0) {
        const auto answered = std::get<0>(next);
        probe.reset();
        if (answered && !*answered) co_return ControlEnd::ProbeUnanswered;
        continue;
      }
      message = std::get<1>(next);
    } else {
      message = co_await session::receive(control);
    }
    if (!*message) {
      // The registry's end is gone: only a running probe can still end the wait.
      if (!probe) co_await session::pending_forever();
      continue;
    }
    if (**message == ControlMessage::Stop) {
      if (probe) probe->abort();
      co_return ControlEnd::Stop;
    }
    if (!probe) probe = session::SpawnedTask<bool>::spawn(executor, ssh_client::probe_session(io));
  }
}

asio::awaitable<void> wait_cancelled(OneshotReceiver<Unit>& stop, QueueReceiver<ControlMessage>& control) {
  // The one-shot fires with a value or when its sender goes; either ends the wait.
  (void)co_await session::race(session::receive(stop), hold_session(control));
}

}  // namespace vexa::transport
