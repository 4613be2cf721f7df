// HTTP/1.x message heads (RFC 9112): where a head ends, its start line and header fields, and
// the framing facts read from them. The proxy forward reads request heads with it and the
// container engine client response heads; what each side refuses beyond the syntax is its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::base {

// A head larger than this is refused by both sides (431 from the proxy, an error in the client).
inline constexpr std::size_t kMaxHttpHeadBytes = 65536;

inline constexpr std::string_view kHttpHeadEnd = "\r\n\r\n";

struct HttpHeader {
  std::string_view name;
  std::string_view value;  // without white space at either end
};

struct HttpRequestHead {
  std::string_view method;
  std::string_view target;
  std::string_view version;
  std::vector<HttpHeader> headers;
};

struct HttpResponseHead {
  std::string_view version;
  std::uint16_t status = 0;
  std::string_view reason;  // may be empty
  std::vector<HttpHeader> headers;
};

// Where the byte sequence CR LF CR LF starts, if anywhere.
[[nodiscard]] std::optional<std::size_t> find_http_head_end(std::string_view bytes);

// A head given with its terminating empty line. The request line is three non-empty words
// separated by single spaces; the status line a version, a space, three digits and an optional
// reason after a space. Versions are "HTTP/1." and at least one more character. Header lines
// need a name before their colon, free of white space. Views point into `head`.
[[nodiscard]] std::optional<HttpRequestHead> parse_http_request_head(std::string_view head);
[[nodiscard]] std::optional<HttpResponseHead> parse_http_response_head(std::string_view head);

// ASCII case-insensitive comparison, as header names and tokens compare.
[[nodiscard]] bool http_name_equals(std::string_view a, std::string_view b);

// The value of the first header of that name.
[[nodiscard]] std::optional<std::string_view> http_header(const std::vector<HttpHeader>& headers,
                                                          std::string_view name);

// Whether any header of that name is present.
[[nodiscard]] bool has_http_header(const std::vector<HttpHeader>& headers, std::string_view name);

// The comma-separated tokens of every header of that name, trimmed and ASCII lower-cased.
[[nodiscard]] std::vector<std::string> http_header_tokens(const std::vector<HttpHeader>& headers,
                                                          std::string_view name);

// The body length that Content-Length announces: none without the header; an error when a value
// is not a decimal number or two values disagree (either would let a peer frame the body two ways).
struct HttpBadLength {};
[[nodiscard]] std::expected<std::optional<std::uint64_t>, HttpBadLength> http_content_length(
    const std::vector<HttpHeader>& headers);

}  // namespace vexa::base
