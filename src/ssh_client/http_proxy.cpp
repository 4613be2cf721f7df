// Reading, checking and rewriting one HTTP proxy request head, and the fixed responses.
#include "ssh_client/http_proxy.h"

#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <vector>

#include "base/http_head.h"
#include "ssh_client/decimal.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {

namespace {

constexpr std::string_view kConnectEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

using base::http_name_equals;
using base::HttpHeader;

bool has_space_or_control(std::string_view text) {
  while (!text.empty()) {
    const auto c = first_utf8_char(text);
    if (is_white_space(c.value) || is_control_char(c.value)) return true;
    text.remove_prefix(c.length);
  }
  return false;
}

// The body length the headers announce, or the refusal.
std::variant<std::uint64_t, HttpProxyStatus> check_body_framing(const std::vector<HttpHeader>& headers) {
  // Chunked bodies are never decoded, so no transfer coding can be passed on safely.
  if (base::has_http_header(headers, "transfer-encoding")) return HttpProxyStatus::LengthRequired;
  const auto length = base::http_content_length(headers);
  if (!length) return HttpProxyStatus::BadRequest;
  return length->value_or(0);
}

bool is_dropped_header(std::string_view name, const std::vector<std::string>& tokens) {
  const std::string lower = ascii_lower(name);
  for (const std::string_view hop : {"connection", "keep-alive", "proxy-connection", "proxy-authorization", "te"}) {
    if (lower == hop) return true;
  }
  return std::ranges::find(tokens, lower) != tokens.end();
}

std::variant<HttpProxyRequest, HttpProxyStatus> forward_request(std::string_view method, std::string_view target,
                                                                std::string_view version,
                                                                const std::vector<HttpHeader>& headers,
                                                                std::string_view early_data) {
  const std::size_t scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos || !http_name_equals(target.substr(0, scheme_end), "http")) {
    return HttpProxyStatus::BadRequest;
  }
  std::string_view rest = target.substr(scheme_end + 3);
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  auto destination = split_host_port(authority, 80);
  if (!destination) return HttpProxyStatus::BadRequest;

  std::string_view path = rest.substr(authority_end);
  path = path.substr(0, path.find('#'));
  std::string origin_path = path.empty() ? "/" : (path[0] == '?' ? '/' + std::string(path) : std::string(path));

  const auto framing = check_body_framing(headers);
  if (const auto* status = std::get_if<HttpProxyStatus>(&framing)) return *status;
  const std::uint64_t body_length = std::get<std::uint64_t>(framing);

  const auto tokens = base::http_header_tokens(headers, "connection");
  // A Connection header naming Content-Length would drop the framing from the forwarded head
  // while the body still follows it: the origin would read the body as a further request.
  if (std::ranges::find(tokens, "content-length") != tokens.end()) return HttpProxyStatus::BadRequest;

  std::string head;
  head.append(method).append(" ").append(origin_path).append(" ").append(version).append("\r\n");
  bool has_host = false;
  for (const auto& header : headers) {
    if (is_dropped_header(header.name, tokens)) continue;
    has_host = has_host || http_name_equals(header.name, "host");
    head.append(header.name).append(": ").append(header.value).append("\r\n");
  }
  if (!has_host) head.append("Host: ").append(authority).append("\r\n");
  head.append("Connection: close\r\n\r\n");
  const std::size_t early_body = static_cast<std::size_t>(std::min<std::uint64_t>(body_length, early_data.size()));
  head.append(early_data.substr(0, early_body));

  return HttpProxyRequest(HttpForwardRequest{std::move(destination->first), destination->second, std::move(head),
                                             body_length - early_body});
}

std::string_view status_text(HttpProxyStatus status) {
  switch (status) {
    case HttpProxyStatus::BadRequest: return "400 Bad Request";
    case HttpProxyStatus::LengthRequired: return "411 Length Required";
    case HttpProxyStatus::HeaderFieldsTooLarge: return "431 Request Header Fields Too Large";
    case HttpProxyStatus::BadGateway: return "502 Bad Gateway";
  }
  return "400 Bad Request";
}

}  // namespace

std::string http_status_response(HttpProxyStatus status) {
  return "HTTP/1.1 " + std::string(status_text(status)) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::optional<std::pair<std::string, std::uint16_t>> split_host_port(std::string_view authority,
                                                                      std::optional<std::uint16_t> default_port) {
  std::string_view host;
  std::optional<std::string_view> port_text;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      port_text = authority.substr(close + 2);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      if (host.find(':') != std::string_view::npos) return std::nullopt;
      port_text = authority.substr(colon + 1);
    }
  }
  std::uint16_t port = 0;
  if (port_text) {
    const auto parsed = parse_decimal<std::uint16_t>(*port_text);
    if (!parsed || *parsed == 0) return std::nullopt;
    port = *parsed;
  } else if (default_port) {
    port = *default_port;
  } else {
    return std::nullopt;
  }
  if (host.empty() || has_space_or_control(host)) return std::nullopt;
  return std::pair{std::string(host), port};
}

std::variant<HttpProxyRequest, HttpProxyStatus> parse_http_proxy_request(std::string_view head,
                                                                         std::string_view early_data) {
  if (!is_valid_utf8(head)) return HttpProxyStatus::BadRequest;
  const auto request = base::parse_http_request_head(head);
  if (!request) return HttpProxyStatus::BadRequest;
  if (http_name_equals(request->method, "connect")) {
    auto destination = split_host_port(request->target, std::nullopt);
    if (!destination) return HttpProxyStatus::BadRequest;
    return HttpProxyRequest(
        HttpConnectRequest{std::move(destination->first), destination->second, std::string(early_data)});
  }
  return forward_request(request->method, request->target, request->version, request->headers, early_data);
}

asio::awaitable<HttpReadOutcome> read_http_proxy_request(asio::ip::tcp::socket& stream) {
  std::string buffer;
  buffer.reserve(1024);
  for (;;) {
    if (const auto end = base::find_http_head_end(buffer)) {
      const std::size_t head_size = *end + base::kHttpHeadEnd.size();
      auto parsed = parse_http_proxy_request(std::string_view(buffer).substr(0, head_size),
                                             std::string_view(buffer).substr(head_size));
      if (auto* request = std::get_if<HttpProxyRequest>(&parsed)) co_return std::move(*request);
      co_await write_http_status(stream, std::get<HttpProxyStatus>(parsed));
      co_return HttpRefused{};
    }
    if (buffer.size() > base::kMaxHttpHeadBytes) {
      co_await write_http_status(stream, HttpProxyStatus::HeaderFieldsTooLarge);
      co_return HttpRefused{};
    }
    const std::size_t old_size = buffer.size();
    buffer.resize(old_size + kHeadReadChunk);
    std::error_code error;
    const std::size_t got = co_await stream.async_read_some(asio::buffer(buffer.data() + old_size, kHeadReadChunk),
                                                            asio::redirect_error(asio::use_awaitable, error));
    buffer.resize(old_size + got);
    if (error || got == 0) co_return HttpClosed{};
  }
}

asio::awaitable<void> write_http_status(asio::ip::tcp::socket& stream, HttpProxyStatus status) {
  const std::string response = http_status_response(status);
  std::error_code error;
  co_await asio::async_write(stream, asio::buffer(response), asio::redirect_error(asio::use_awaitable, error));
  if (!error) stream.shutdown(asio::ip::tcp::socket::shutdown_send, error);
}

asio::awaitable<bool> write_connect_established(asio::ip::tcp::socket& stream) {
  std::error_code error;
  co_await asio::async_write(stream, asio::buffer(kConnectEstablished),
                             asio::redirect_error(asio::use_awaitable, error));
  co_return !error;
}

}  // namespace vexa::ssh_client
