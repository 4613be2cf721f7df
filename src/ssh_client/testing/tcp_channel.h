// A stand-in for an SSH channel in tests of the forward side: a TCP connection straight to the
// destination, with the reads, writes and end-of-file a forwarded channel offers.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <memory>
#include <span>

#include "base/io_error.h"
#include "ssh_client/byte_stream.h"
#include "ssh_client/forward_listener.h"

namespace vexa::test_support {

class TcpChannel : public ssh_client::ByteStream {
 public:
  explicit TcpChannel(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

  asio::awaitable<std::expected<std::size_t, base::IoError>> read_some(std::span<std::uint8_t> buffer) override {
    std::error_code error;
    const std::size_t got =
        co_await socket_.async_read_some(asio::buffer(buffer.data(), buffer.size()),
                                         asio::redirect_error(asio::use_awaitable, error));
    if (error == asio::error::eof) co_return 0;
    if (error) co_return std::unexpected(base::IoError::from_errno(error.value()));
    co_return got;
  }
  asio::awaitable<std::expected<void, base::IoError>> write_all(std::span<const std::uint8_t> bytes) override {
    std::error_code error;
    co_await asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()),
                               asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return std::unexpected(base::IoError::from_errno(error.value()));
    co_return std::expected<void, base::IoError>{};
  }
  void shutdown_write() override {
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  }
  void close() override {
    std::error_code ignored;
    socket_.close(ignored);
  }

 private:
  asio::ip::tcp::socket socket_;
};

// Opens "channels" by connecting to the destination directly, as the SSH server would.
inline asio::awaitable<std::unique_ptr<TcpChannel>> open_tcp_channel(std::string host, std::uint16_t port,
                                                                     asio::ip::tcp::endpoint) {
  auto socket = co_await ssh_client::connect_destination(std::move(host), port);
  if (!socket) co_return nullptr;
  co_return std::make_unique<TcpChannel>(std::move(*socket));
}

}  // namespace vexa::test_support
