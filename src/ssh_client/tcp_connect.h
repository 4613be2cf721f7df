// The TCP side of connecting: the system resolver, the order of the resolved addresses
// (families interleaved), and the staggered race of connection attempts in which attempt k
// starts k x 250 ms after the race began and the first to connect wins.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "ssh_client/byte_stream.h"
#include "ssh_client/ssh_error.h"

namespace vexa::ssh_client {

using TcpAddress = asio::ip::tcp::endpoint;

// Resolves (host, port) with the system resolver (on a thread of its own), bounded by `limit`:
// ResolveTimeout (endpoint, limit), or Address with the resolver's error or "could not resolve
// to any addresses".
asio::awaitable<std::expected<std::vector<TcpAddress>, SshError>> resolve_ssh_addresses(
    std::string host, std::uint16_t port, std::chrono::nanoseconds limit, std::string endpoint);

// A1, B1, A2, B2, ...: the family of the first address alternates with the other one.
[[nodiscard]] std::vector<TcpAddress> interleave_address_families(std::vector<TcpAddress> addresses);

// One attempt: waits index x 250 ms, then connects. Cancellable at any point (no socket stays
// open).
asio::awaitable<std::expected<asio::ip::tcp::socket, base::IoError>> connect_attempt(TcpAddress address,
                                                                                   std::uint64_t index);

struct TcpConnected {
  asio::ip::tcp::socket socket;
  TcpAddress address;
};

// One pass of attempts over the addresses: the first to connect, or Connect with the error of
// the attempt that failed last (Address for an empty list).
asio::awaitable<std::expected<TcpConnected, SshError>> connect_tcp_staggered(
    std::vector<TcpAddress> addresses);

// A connected TCP socket as the transport of an SSH connection.
[[nodiscard]] std::unique_ptr<ByteStream> make_tcp_stream(asio::ip::tcp::socket socket);

}  // namespace vexa::ssh_client
