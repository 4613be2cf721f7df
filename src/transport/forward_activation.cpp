// Forward activation and take-down on a tunnel's connection.
#include "transport/forward_activation.h"

#include "base/text.h"
#include "session/channel_await.h"
#include "ssh_client/forward_listener.h"

namespace vexa::transport {

namespace {

asio::awaitable<void> serve_listener(asio::ip::tcp::acceptor listener, std::shared_ptr<ssh_client::ForwardShared> shared,
                                     ssh_client::ConnectionBody body,
                                     session::QueueSender<ssh_client::ListenerFailure> failures,
                                     std::uint64_t forward_id) {
  auto error = co_await ssh_client::run_accept_task(std::move(listener), std::move(shared), std::move(body));
  // A tunnel that is already gone simply drops the report.
  (void)failures.try_send({forward_id, std::move(error)});
}

ssh_client::ConnectionBody connection_body(const SavedForward& forward,
                                           const std::shared_ptr<ssh_client::ForwardConnection>& connection) {
  if (forward.destination) {
    return [connection, host = forward.destination->host, port = forward.destination->port](
               asio::ip::tcp::socket stream, asio::ip::tcp::endpoint peer) {
      return ssh_client::serve_local_connection(std::move(stream), peer, connection, host, port);
    };
  }
  return [connection](asio::ip::tcp::socket stream, asio::ip::tcp::endpoint peer) {
    return ssh_client::serve_proxy_connection(std::move(stream), peer, connection);
  };
}

// The forward's failure text, or none when it came up (with its accept task for a listener).
asio::awaitable<std::optional<std::string>> bring_up(const SavedForward& forward,
                                                     const std::shared_ptr<ssh_client::ForwardShared>& shared,
                                                     ActivationContext& context,
                                                     std::optional<ssh_client::TaskHandle>& accept_task) {
  const std::string port_text = std::to_string(forward.port);
  if (forward.kind == ForwardKind::Remote) {
    if (!forward.destination) co_return base::text_string(base::TextId::EnterDestination);
    auto& table = context.connection->remote_forwards();
    // Routed before the request, so a channel the server opens at once finds its way.
    table.insert(forward.port, {forward.destination->host, forward.destination->port, shared});
    const auto reply =
        co_await session::with_timeout(context.connection->request_remote_forward(forward.port), context.reply_limit);
    if (!reply || *reply != ssh_client::GlobalRequestReply::Accepted) {
      table.remove(forward.port);
      co_return base::text_format(base::TextId::ServerRefusedListen, {{"port", port_text}});
    }
    co_return std::nullopt;
  }
  auto executor = co_await asio::this_coro::executor;
  auto listener = ssh_client::bind_forward_listener(executor, forward.port);
  if (!listener) co_return listen_error_text(listener.error(), port_text);
  if (forward.kind == ForwardKind::Local && !forward.destination) {
    co_return base::text_string(base::TextId::EnterDestination);
  }
  auto body = connection_body(forward, context.connection);
  auto failures = context.failures;
  accept_task = ssh_client::TaskHandle::spawn(
      executor, serve_listener(std::move(*listener), shared, std::move(body), std::move(failures), forward.id));
  co_return std::nullopt;
}

}  // namespace

asio::awaitable<void> activate_forward(ForwardStartRequest request, ActivationContext& context) {
  const SavedForward& forward = request.forward;
  if (auto running = context.running.find(forward.id); running != context.running.end()) {
    RunningForward old = std::move(running->second);
    context.running.erase(running);
    co_await deactivate_forward(std::move(old), context);
  }
  if (request.wait_previous && request.previous_stopped.valid()) {
    co_await session::with_timeout(session::receive(request.previous_stopped), context.restart_wait);
  }
  auto shared = std::make_shared<ssh_client::ForwardShared>(context.on_change);
  std::optional<ssh_client::TaskHandle> accept_task;
  auto failure = co_await bring_up(forward, shared, context, accept_task);
  if (failure) {
    context.manager.set_forward_state(context.server_id, forward.id, forward_states::Failed{std::move(*failure)});
    co_return;
  }
  context.manager.set_forward_state(context.server_id, forward.id, forward_states::Running{shared});
  context.running.insert_or_assign(forward.id, RunningForward{forward, std::move(shared), std::move(accept_task)});
}

asio::awaitable<void> deactivate_forward(RunningForward entry, ActivationContext& context) {
  if (!entry.accept_task) {
    context.connection->remote_forwards().remove(entry.forward.port);
    (void)co_await session::with_timeout(context.connection->cancel_remote_forward(entry.forward.port),
                                         context.reply_limit);
  }
  co_await end_forward_tasks(std::move(entry));
}

asio::awaitable<void> end_forward_tasks(RunningForward entry) {
  entry.shared->signal_stop();
  if (entry.accept_task) co_await entry.accept_task->cancel_and_join();
}

std::vector<std::string> running_forward_labels(const RunningForwards& running) {
  std::vector<std::string> labels;
  for (const auto& [id, entry] : running) labels.push_back(forward_label(entry.forward));
  return labels;
}

}  // namespace vexa::transport
