// The local ends of forwards: the listener on 127.0.0.1 and its accept loop (transient accept
// errors retried, running out of descriptors or memory slowed to one try per 100 ms, anything
// else ends the listener), and the connect to a remote forward's destination on this device.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "base/io_error.h"
#include "ssh_client/forward_records.h"

namespace vexa::ssh_client {

// A listener on 127.0.0.1 and the port (never another interface), or the bind's error.
[[nodiscard]] std::expected<asio::ip::tcp::acceptor, base::IoError> bind_forward_listener(asio::any_io_executor executor,
                                                                                          std::uint16_t port);

// Errors after which accepting goes on: the connection in the queue went away, the call was
// interrupted, or the system is short of descriptors or memory.
[[nodiscard]] bool is_transient_accept_error(const std::error_code& error);
[[nodiscard]] bool is_resource_exhaustion(const std::error_code& error);

// The body of one accepted connection (its stream and the peer's address).
using ConnectionBody = std::function<asio::awaitable<void>(asio::ip::tcp::socket, asio::ip::tcp::endpoint)>;

// Accepts for ever, starting every connection as its own task, counted in the forward and ended
// by its stop flag (TCP_NODELAY on). Returns the error that ended the listener for good; the
// listener is closed then, and connections already started go on.
asio::awaitable<base::IoError> run_accept_task(asio::ip::tcp::acceptor listener, std::shared_ptr<ForwardShared> shared,
                                               ConnectionBody body);

// A connection to host and port on this device: an address literal as it is, else the system
// resolver's addresses tried in order; the last attempt's error when none connects.
asio::awaitable<std::expected<asio::ip::tcp::socket, base::IoError>> connect_destination(std::string host,
                                                                                          std::uint16_t port);

}  // namespace vexa::ssh_client
