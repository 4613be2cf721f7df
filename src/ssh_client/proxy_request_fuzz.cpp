// Fuzz target for the proxy's two request parsers. The input is split once: the first byte picks
// the protocol. HTTP: a parsed request's destination host is never empty and never holds white
// space or control bytes, and a forwarded head always ends its header block with exactly one
// "Connection: close". SOCKS5: fed in the sizes it asks for, the handshake always ends, and an
// accepted target has a non-empty host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/http_head.h"
#include "ssh_client/http_proxy.h"
#include "ssh_client/socks5.h"

namespace {

using namespace vexa::ssh_client;

void check_host(const std::string& host) {
  if (host.empty()) std::abort();
  for (const unsigned char c : host) {
    if (c < 0x20 || c == 0x7F || c == ' ') std::abort();
  }
}

void check_http(std::string_view input) {
  const auto end = vexa::base::find_http_head_end(input);
  if (!end) return;
  const std::size_t head_size = *end + 4;
  auto parsed = parse_http_proxy_request(input.substr(0, head_size), input.substr(head_size));
  const auto* request = std::get_if<HttpProxyRequest>(&parsed);
  if (request == nullptr) return;
  if (const auto* connect = std::get_if<HttpConnectRequest>(request)) {
    check_host(connect->host);
    if (connect->port == 0) std::abort();
    return;
  }
  const auto& forward = std::get<HttpForwardRequest>(*request);
  check_host(forward.host);
  const std::string_view head = forward.head;
  const std::size_t close = head.find("\r\nConnection: close\r\n\r\n");
  if (close == std::string_view::npos || head.find("\r\n\r\n") != close + 19) std::abort();
}

void check_socks(std::string_view input) {
  Socks5Handshake handshake;
  while (const std::size_t wanted = handshake.wanted()) {
    if (input.size() < wanted) return;
    (void)handshake.feed({reinterpret_cast<const std::uint8_t*>(input.data()), wanted});
    input.remove_prefix(wanted);
  }
  if (handshake.target() && handshake.target()->host.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == 0x05) {
    check_socks(input);
  } else {
    check_http(input);
  }
  return 0;
}
