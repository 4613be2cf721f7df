// ByteStream: the transport under one SSH connection, read and written from its thread's
// runtime: a TCP stream for a directly reached host, a forwarded channel of the jump host's
// connection for the next hop.
#pragma once

#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "base/io_error.h"

namespace vexa::ssh_client {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Some bytes (at least one), 0 at the end of the stream, or the failure.
  virtual asio::awaitable<std::expected<std::size_t, base::IoError>> read_some(std::span<std::uint8_t> buffer) = 0;
  // All the bytes, or the failure.
  virtual asio::awaitable<std::expected<void, base::IoError>> write_all(std::span<const std::uint8_t> bytes) = 0;
  // Tells the other side that nothing more will be written.
  virtual void shutdown_write() = 0;
  // Stops the stream: pending reads and writes end.
  virtual void close() = 0;
};

}  // namespace vexa::ssh_client
