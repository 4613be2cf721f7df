// The HTTP side of a proxy forward's port: one HTTP/1.x request head per connection, either a
// CONNECT to host:port (a tunnel) or an absolute-form "http://" request, rewritten to origin form
// with "Connection: close". Refusals are answered with fixed status responses. A request whose
// body framing the proxy cannot pass on intact is refused: any Transfer-Encoding, a bad or
// disagreeing Content-Length, and a Connection header that names Content-Length (which would
// strip the framing and let the body be read as a second request).
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vexa::ssh_client {

enum class HttpProxyStatus : std::uint8_t { BadRequest, LengthRequired, HeaderFieldsTooLarge, BadGateway };

inline constexpr std::size_t kHeadReadChunk = 4096;

struct HttpConnectRequest {
  std::string host;
  std::uint16_t port = 0;
  std::string early_data;  // what arrived after the head
  friend bool operator==(const HttpConnectRequest&, const HttpConnectRequest&) = default;
};

struct HttpForwardRequest {
  std::string host;
  std::uint16_t port = 0;
  std::string head;  // the rewritten head, then the body bytes that came with it
  std::uint64_t remaining_body = 0;
  friend bool operator==(const HttpForwardRequest&, const HttpForwardRequest&) = default;
};

using HttpProxyRequest = std::variant<HttpConnectRequest, HttpForwardRequest>;

// "HTTP/1.1 {status}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n".
[[nodiscard]] std::string http_status_response(HttpProxyStatus status);

// Host and port of an authority: "[v6]:port", "host:port" or a bare host (the default port, a
// failure without one).
[[nodiscard]] std::optional<std::pair<std::string, std::uint16_t>> split_host_port(
    std::string_view authority, std::optional<std::uint16_t> default_port);

// Parses a head (its terminating empty line included) with the bytes that followed it.
[[nodiscard]] std::variant<HttpProxyRequest, HttpProxyStatus> parse_http_proxy_request(
    std::string_view head, std::string_view early_data);

struct HttpRefused {};  // a status response has been written and the sending side shut down
struct HttpClosed {};   // the client ended the stream or a read failed first; nothing written
using HttpReadOutcome = std::variant<HttpProxyRequest, HttpRefused, HttpClosed>;

// Reads the head (base::kMaxHttpHeadBytes at most while its end is missing) and parses it, answering a
// refusal itself.
asio::awaitable<HttpReadOutcome> read_http_proxy_request(asio::ip::tcp::socket& stream);

// Writes the status response and, when that worked, shuts down the sending side. Errors are
// ignored.
asio::awaitable<void> write_http_status(asio::ip::tcp::socket& stream, HttpProxyStatus status);

// "HTTP/1.1 200 Connection established\r\n\r\n"; false when the write failed.
asio::awaitable<bool> write_connect_established(asio::ip::tcp::socket& stream);

}  // namespace vexa::ssh_client
