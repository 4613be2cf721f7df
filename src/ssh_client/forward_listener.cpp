// Forward listeners, the accept loop and connects to local destinations.
#include "ssh_client/forward_listener.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/address.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <cerrno>
#include <chrono>

#include "session/async.h"
#include "ssh_client/forward_copy.h"

namespace vexa::ssh_client {

using session::sleep_for;
using session::throw_if_cancelled;

namespace {

base::IoError io_error(const std::error_code& error) { return base::IoError::from_errno(error.value()); }

}  // namespace

std::expected<asio::ip::tcp::acceptor, base::IoError> bind_forward_listener(asio::any_io_executor executor,
                                                                             std::uint16_t port) {
  asio::ip::tcp::acceptor acceptor(executor);
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  std::error_code error;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) return std::unexpected(io_error(error));
  return acceptor;
}

bool is_resource_exhaustion(const std::error_code& error) {
  const int e = error.value();
  return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

bool is_transient_accept_error(const std::error_code& error) {
  if (is_resource_exhaustion(error)) return true;
  switch (error.value()) {
    case ECONNRESET: case ECONNABORTED: case EAGAIN: case EINTR:
    // accept(2) hands on the new connection's pending network errors; they are the peer's, not
    // the listener's, and the manual asks to retry them.
    case ENETDOWN: case EPROTO: case ENOPROTOOPT: case EHOSTDOWN: case ENONET: case EHOSTUNREACH:
    case EOPNOTSUPP: case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

asio::awaitable<base::IoError> run_accept_task(asio::ip::tcp::acceptor listener, std::shared_ptr<ForwardShared> shared,
                                               ConnectionBody body) {
  auto executor = co_await asio::this_coro::executor;
  for (;;) {
    std::error_code error;
    asio::ip::tcp::endpoint peer;
    asio::ip::tcp::socket stream =
        co_await listener.async_accept(peer, asio::redirect_error(asio::use_awaitable, error));
    if (!error) {
      std::error_code ignored;
      stream.set_option(asio::ip::tcp::no_delay(true), ignored);
      asio::co_spawn(executor, track_connection(shared, body(std::move(stream), peer)), asio::detached);
      continue;
    }
    if (error == asio::error::operation_aborted) co_await throw_if_cancelled();
    if (is_transient_accept_error(error)) {
      if (is_resource_exhaustion(error)) co_await sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    listener.close(error);
    co_return io_error(error);
  }
}

asio::awaitable<std::expected<asio::ip::tcp::socket, base::IoError>> connect_destination(std::string host,
                                                                                          std::uint16_t port) {
  auto executor = co_await asio::this_coro::executor;
  std::vector<asio::ip::tcp::endpoint> addresses;
  std::error_code error;
  const auto literal = asio::ip::make_address(host, error);
  if (!error) {
    addresses.emplace_back(literal, port);
  } else {
    asio::ip::tcp::resolver resolver(executor);
    const auto results = co_await resolver.async_resolve(host, std::to_string(port),
                                                         asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return std::unexpected(base::IoError::custom(std::errc::invalid_argument, error.message()));
    for (const auto& entry : results) addresses.push_back(entry.endpoint());
  }
  if (addresses.empty()) {
    co_return std::unexpected(base::IoError::custom(std::errc::invalid_argument, "could not resolve to any addresses"));
  }
  std::error_code last;
  for (const auto& address : addresses) {
    asio::ip::tcp::socket socket(executor);
    co_await socket.async_connect(address, asio::redirect_error(asio::use_awaitable, last));
    if (!last) {
      std::error_code ignored;
      socket.set_option(asio::ip::tcp::no_delay(true), ignored);
      co_return std::move(socket);
    }
    if (last == asio::error::operation_aborted) co_await throw_if_cancelled();
  }
  co_return std::unexpected(io_error(last));
}

}  // namespace vexa::ssh_client
