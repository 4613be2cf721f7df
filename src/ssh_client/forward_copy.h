// Carrying one forwarded connection: the copy in both directions between the local TCP stream
// and the SSH channel (two 64 KiB buffers, half-close passed on both ways), and the tracking that
// counts a connection in its forward while it runs and ends it the moment the forward stops.
#pragma once

#include <asio/experimental/parallel_group.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <span>
#include <system_error>

#include "base/io_error.h"
#include "session/async.h"
#include "session/wait_any.h"
#include "ssh_client/forward_records.h"

namespace vexa::ssh_client {

// What the copy needs of a channel: reads that give 0 at its end of data, whole writes, and
// sending end-of-file.
template <class C>
concept ChannelStream = requires(C& c, std::span<std::uint8_t> in, std::span<const std::uint8_t> out) {
  { c.read_some(in) } -> std::same_as<asio::awaitable<std::expected<std::size_t, base::IoError>>>;
  { c.write_all(out) } -> std::same_as<asio::awaitable<std::expected<void, base::IoError>>>;
  c.shutdown_write();
};

// Large enough that a bulk download moves what libssh holds in a few writes, not one small send
// (and one resume of the copy) per 8 KiB.
inline constexpr std::size_t kForwardCopyBuffer = 64 * 1024;

namespace detail {

// One direction; throws on a failure so that the other direction is abandoned.
template <ChannelStream C>
asio::awaitable<void> copy_to_channel(asio::ip::tcp::socket& stream, C& channel) {
  std::array<std::uint8_t, kForwardCopyBuffer> buffer;
  for (;;) {
    std::error_code error;
    const std::size_t got =
        co_await stream.async_read_some(asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
    if (error == asio::error::eof) {
      channel.shutdown_write();
      co_return;
    }
    if (error) throw std::system_error(error);
    auto written = co_await channel.write_all(std::span<const std::uint8_t>(buffer.data(), got));
    if (!written) throw std::system_error(written.error().code);
  }
}

template <ChannelStream C>
asio::awaitable<void> copy_to_stream(C& channel, asio::ip::tcp::socket& stream) {
  std::array<std::uint8_t, kForwardCopyBuffer> buffer;
  for (;;) {
    auto got = co_await channel.read_some(buffer);
    if (!got) throw std::system_error(got.error().code);
    if (*got == 0) {
      std::error_code ignored;
      stream.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
      co_return;
    }
    std::error_code error;
    co_await asio::async_write(stream, asio::buffer(buffer.data(), *got), asio::redirect_error(asio::use_awaitable, error));
    if (error) throw std::system_error(error);
  }
}

}  // namespace detail

// Copies both ways until both directions have ended, or until either fails (the other is then
// abandoned). Byte counts and errors are dropped.
template <ChannelStream C>
asio::awaitable<void> forward_copy_task(asio::ip::tcp::socket& stream, C& channel) {
  auto executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, detail::copy_to_channel(stream, channel), asio::experimental::deferred),
      asio::co_spawn(executor, detail::copy_to_stream(channel, stream), asio::experimental::deferred));
  co_await group.async_wait(asio::experimental::wait_for_one_error(), asio::use_awaitable);
}

// Runs the connection counted in its forward and raced against the forward's stop flag; a
// connection whose forward has already stopped is not started. Whatever the connection owns is
// released when it ends or is abandoned.
namespace detail {
// Lowers the count on every way out, a cancelled task included.
class CountedConnection {
 public:
  explicit CountedConnection(ForwardShared& shared) : shared_(shared) { shared_.connection_opened(); }
  CountedConnection(const CountedConnection&) = delete;
  CountedConnection& operator=(const CountedConnection&) = delete;
  ~CountedConnection() { shared_.connection_closed(); }

 private:
  ForwardShared& shared_;
};
}  // namespace detail

template <class Connection>
asio::awaitable<void> track_connection(std::shared_ptr<ForwardShared> shared, Connection connection) {
  if (shared->stop().raised()) co_return;
  detail::CountedConnection counted(*shared);
  co_await session::race(std::move(connection), session::wait_any(shared->stop()));
}

}  // namespace vexa::ssh_client
