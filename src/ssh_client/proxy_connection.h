// One connection to a proxy forward's port: the first byte (only peeked) tells SOCKS5 (0x05) from
// HTTP; the handshake names the destination; a channel is opened there through the forward's SSH
// connection; the client gets the protocol's answer and the bytes are relayed. Waiting for the
// first byte, the SOCKS5 handshake and the HTTP head each get their own 30-second limit, so a
// client that stops mid-handshake is closed and never holds the task.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <memory>

#include "session/async.h"
#include "ssh_client/forward_copy.h"
#include "ssh_client/http_proxy.h"
#include "ssh_client/socks5.h"

namespace vexa::ssh_client {

inline constexpr std::chrono::seconds kProxyStepTimeout{30};

namespace detail {

// Client to channel, at most `limit` bytes; then idle (no end-of-file: the request's body is
// complete, and the exchange ends with the download).
template <ChannelStream C>
asio::awaitable<void> upload_body(asio::ip::tcp::socket& stream, C& channel, std::uint64_t limit) {
  std::array<std::uint8_t, kForwardCopyBuffer> buffer;
  while (limit > 0) {
    std::error_code error;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, buffer.size()));
    const std::size_t got = co_await stream.async_read_some(asio::buffer(buffer.data(), want),
                                                            asio::redirect_error(asio::use_awaitable, error));
    if (error) break;
    if (!co_await channel.write_all(std::span<const std::uint8_t>(buffer.data(), got))) break;
    limit -= got;
  }
  co_await session::pending_forever();
}

// Channel to client until the channel's end of data, then the client's half-close.
template <ChannelStream C>
asio::awaitable<void> download_response(C& channel, asio::ip::tcp::socket& stream) {
  try {
    co_await copy_to_stream(channel, stream);
  } catch (const std::system_error&) {
  }
  std::error_code ignored;
  stream.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

template <ChannelStream C>
asio::awaitable<bool> write_to_channel(C& channel, std::string_view bytes) {
  if (bytes.empty()) co_return true;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  co_return static_cast<bool>(co_await channel.write_all(std::span<const std::uint8_t>(data, bytes.size())));
}

}  // namespace detail

// `open(host, port, peer)` opens the channel: an awaitable giving a std::unique_ptr to a
// ChannelStream, null when the channel could not be opened. Everything ends in closing the
// client stream and the channel; nothing is reported.
template <class Open>
asio::awaitable<void> serve_proxy_connection(asio::ip::tcp::socket stream, asio::ip::tcp::endpoint peer, Open open,
                                             std::chrono::steady_clock::duration step_limit = kProxyStepTimeout) {
  auto peek = [&]() -> asio::awaitable<std::size_t> {
    std::uint8_t first = 0;
    std::error_code error;
    const std::size_t got = co_await stream.async_receive(asio::buffer(&first, 1), asio::socket_base::message_peek,
                                                          asio::redirect_error(asio::use_awaitable, error));
    co_return error || got == 0 ? 256 : first;
  };
  const auto first = co_await session::with_timeout(peek(), step_limit);
  if (!first || *first > 0xFF) co_return;

  if (*first == 0x05) {
    const auto target = co_await session::with_timeout(socks5_handshake(stream), step_limit);
    if (!target || !*target) co_return;
    auto channel = co_await open((*target)->host, (*target)->port, peer);
    if (!channel) {
      co_await send_socks5_reply(stream, Socks5Reply::HostUnreachable);
      co_return;
    }
    if (!co_await send_socks5_reply(stream, Socks5Reply::Succeeded)) co_return;
    co_await forward_copy_task(stream, *channel);
    co_return;
  }

  auto read = co_await session::with_timeout(read_http_proxy_request(stream), step_limit);
  if (!read) co_return;
  auto* request = std::get_if<HttpProxyRequest>(&*read);
  if (request == nullptr) co_return;
  const auto [host, port] = std::visit([](const auto& r) { return std::pair{r.host, r.port}; }, *request);
  auto channel = co_await open(host, port, peer);
  if (!channel) {
    co_await write_http_status(stream, HttpProxyStatus::BadGateway);
    co_return;
  }
  if (auto* connect = std::get_if<HttpConnectRequest>(request)) {
    if (!co_await write_connect_established(stream)) co_return;
    // Bytes that came with the CONNECT head (a TLS greeting, say) reach the destination first.
    if (!co_await detail::write_to_channel(*channel, connect->early_data)) co_return;
    co_await forward_copy_task(stream, *channel);
    co_return;
  }
  auto& forward = std::get<HttpForwardRequest>(*request);
  if (!co_await detail::write_to_channel(*channel, forward.head)) co_return;
  co_await session::race(detail::upload_body(stream, *channel, forward.remaining_body),
                detail::download_response(*channel, stream));
}

}  // namespace vexa::ssh_client
