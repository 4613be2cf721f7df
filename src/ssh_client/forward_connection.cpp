// The connection bodies of local, proxy and remote forwards.
#include "ssh_client/forward_connection.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include "ssh_client/forward_copy.h"
#include "ssh_client/forward_listener.h"
#include "ssh_client/proxy_connection.h"

namespace vexa::ssh_client {

asio::awaitable<void> serve_local_connection(asio::ip::tcp::socket stream, asio::ip::tcp::endpoint peer,
                                             std::shared_ptr<ForwardConnection> connection, std::string host,
                                             std::uint16_t port) {
  auto channel = co_await connection->open_direct_tcpip(std::move(host), port, peer);
  if (!channel) co_return;
  co_await forward_copy_task(stream, *channel);
}

asio::awaitable<void> serve_proxy_connection(asio::ip::tcp::socket stream, asio::ip::tcp::endpoint peer,
                                             std::shared_ptr<ForwardConnection> connection) {
  // Named, not built inside the co_await: GCC 12 destroys a closure or braced aggregate made in
  // an awaiting full-expression twice, and this one holds a reference to the connection.
  auto open = [connection](std::string host, std::uint16_t port, asio::ip::tcp::endpoint originator) {
    return connection->open_direct_tcpip(std::move(host), port, originator);
  };
  co_await serve_proxy_connection(std::move(stream), peer, std::move(open));
}

void accept_forwarded_tcpip(const asio::any_io_executor& executor, RemoteForwardTable& table,
                            std::uint32_t connected_port, std::unique_ptr<PendingChannel> pending) {
  auto target = table.lookup(connected_port);
  if (!target) return;  // dropped unanswered: refused
  asio::co_spawn(executor,
                 serve_remote_connection(std::move(target->host), target->port, std::move(pending),
                                         std::move(target->shared)),
                 asio::detached);
}

asio::awaitable<void> serve_remote_connection(std::string host, std::uint16_t port,
                                              std::unique_ptr<PendingChannel> pending,
                                              std::shared_ptr<ForwardShared> shared) {
  auto connected = co_await session::with_timeout(connect_destination(std::move(host), port), kRemoteConnectLimit);
  if (!connected || !*connected) {
    pending->refuse_connect_failed();
    co_return;
  }
  auto stream = std::move(**connected);
  // Confirmed before the stop check: a forward stopped meanwhile confirms, then closes at once.
  auto channel = pending->confirm();
  if (!channel) co_return;
  co_await track_connection(std::move(shared),
                            [](asio::ip::tcp::socket stream, std::unique_ptr<ByteStream> channel) -> asio::awaitable<void> {
                              co_await forward_copy_task(stream, *channel);
                            }(std::move(stream), std::move(channel)));
}

}  // namespace vexa::ssh_client
