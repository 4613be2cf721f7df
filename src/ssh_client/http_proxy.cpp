// Reading, checking and rewriting one HTTP proxy request head, and the fixed responses.
#include "ssh_client/http_proxy.h"

#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <vector>

#include "ssh_client/decimal.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kConnectEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

struct Header {
  std::string_view name;
  std::string_view value;
};

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool has_space_or_control(std::string_view text, bool controls) {
  while (!text.empty()) {
    const auto c = first_utf8_char(text);
    if (is_white_space(c.value) || (controls && is_control_char(c.value))) return true;
    text.remove_prefix(c.length);
  }
  return false;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + separator.size());
  }
}

std::optional<std::vector<Header>> parse_header_lines(const std::vector<std::string_view>& lines) {
  std::vector<Header> headers;
  for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    if (has_space_or_control(name, false)) return std::nullopt;
    headers.push_back({name, trim_white_space(line.substr(colon + 1))});
  }
  return headers;
}

// The body length the headers announce, or the refusal.
std::variant<std::uint64_t, HttpProxyStatus> check_body_framing(const std::vector<Header>& headers) {
  for (const auto& header : headers) {
    // Chunked bodies are never decoded, so no transfer coding can be passed on safely.
    if (equals_ignoring_case(header.name, "transfer-encoding")) return HttpProxyStatus::LengthRequired;
  }
  std::optional<std::uint64_t> length;
  for (const auto& header : headers) {
    if (!equals_ignoring_case(header.name, "content-length")) continue;
    const auto value = parse_decimal<std::uint64_t>(header.value);
    if (!value || (length && *length != *value)) return HttpProxyStatus::BadRequest;
    length = value;
  }
  return length.value_or(0);
}

std::vector<std::string> connection_header_tokens(const std::vector<Header>& headers) {
  std::vector<std::string> tokens;
  for (const auto& header : headers) {
    if (!equals_ignoring_case(header.name, "connection")) continue;
    for (const auto piece : split(header.value, ",")) tokens.push_back(ascii_lower(trim_white_space(piece)));
  }
  return tokens;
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
                                                                const std::vector<Header>& headers,
                                                                std::string_view early_data) {
  const std::size_t scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos || !equals_ignoring_case(target.substr(0, scheme_end), "http")) {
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

  const auto tokens = connection_header_tokens(headers);
  // A Connection header naming Content-Length would drop the framing from the forwarded head
  // while the body still follows it: the origin would read the body as a further request.
  if (std::ranges::find(tokens, "content-length") != tokens.end()) return HttpProxyStatus::BadRequest;

  std::string head;
  head.append(method).append(" ").append(origin_path).append(" ").append(version).append("\r\n");
  bool has_host = false;
  for (const auto& header : headers) {
    if (is_dropped_header(header.name, tokens)) continue;
    has_host = has_host || equals_ignoring_case(header.name, "host");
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
  if (host.empty() || has_space_or_control(host, true)) return std::nullopt;
  return std::pair{std::string(host), port};
}

std::optional<std::size_t> find_head_end(std::string_view bytes) {
  const std::size_t at = bytes.find(kHeadEnd);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::variant<HttpProxyRequest, HttpProxyStatus> parse_http_proxy_request(std::string_view head,
                                                                         std::string_view early_data) {
  if (!is_valid_utf8(head)) return HttpProxyStatus::BadRequest;
  const auto lines = split(head, "\r\n");
  const auto parts = split(lines[0], " ");
  if (parts.size() != 3 || std::ranges::any_of(parts, [](auto p) { return p.empty(); })) {
    return HttpProxyStatus::BadRequest;
  }
  const std::string_view method = parts[0];
  const std::string_view target = parts[1];
  const std::string_view version = parts[2];
  if (version.size() < 7 || !version.starts_with("HTTP/1.")) return HttpProxyStatus::BadRequest;
  const auto headers = parse_header_lines(lines);
  if (!headers) return HttpProxyStatus::BadRequest;

  if (equals_ignoring_case(method, "connect")) {
    auto destination = split_host_port(target, std::nullopt);
    if (!destination) return HttpProxyStatus::BadRequest;
    return HttpProxyRequest(
        HttpConnectRequest{std::move(destination->first), destination->second, std::string(early_data)});
  }
  return forward_request(method, target, version, *headers, early_data);
}

asio::awaitable<HttpReadOutcome> read_http_proxy_request(asio::ip::tcp::socket& stream) {
  std::string buffer;
  buffer.reserve(1024);
  for (;;) {
    if (const auto end = find_head_end(buffer)) {
      const std::size_t head_size = *end + kHeadEnd.size();
      auto parsed = parse_http_proxy_request(std::string_view(buffer).substr(0, head_size),
                                             std::string_view(buffer).substr(head_size));
      if (auto* request = std::get_if<HttpProxyRequest>(&parsed)) co_return std::move(*request);
      co_await write_http_status(stream, std::get<HttpProxyStatus>(parsed));
      co_return HttpRefused{};
    }
    if (buffer.size() > kMaxHeadBytes) {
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
