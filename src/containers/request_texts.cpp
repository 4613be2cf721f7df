// Encoding and checking request texts.
#include "containers/request_texts.h"

namespace vexa::containers {

namespace {

// Spelled out as ASCII ranges because isalnum depends on the locale and is undefined for negative
// char values.
bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (is_unreserved(c)) {
      out += c;
    } else {
      // char may be signed, and a byte from 0x80 up would then give a negative index into kHex.
      // The two bytes of "é", C3 A9, become "%C3%A9".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::expected<void, EngineError> check_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::unexpected(invalid(kNulInString));
  return {};
}

std::expected<void, EngineError> check_texts(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    // Stops at the first bad text and returns its error; an empty list passes.
    if (auto checked = check_text(text); !checked) return checked;
  }
  return {};
}

std::expected<void, EngineError> check_path_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::unexpected(invalid(kNulInPath));
  return {};
}

std::expected<std::string, EngineError> path_segment(std::string_view name) {
  if (auto checked = check_text(name); !checked) return std::unexpected(checked.error());
  // The service's router cleans paths, so "..", "." or a "/" would reach another endpoint.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return std::unexpected(invalid(kNameNotInPath));
  }
  return percent_encode(name);
}

std::expected<std::string, EngineError> image_path(std::string_view name) {
  std::string out;
  for (;;) {
    const std::size_t slash = name.find('/');
    // Each part between slashes is checked and encoded alone, so the slashes stay as separators:
    // "localhost/vexa-test/busybox:1" gives "localhost/vexa-test/busybox%3A1". An empty name, a
    // doubled slash or one at either end makes an empty part, which path_segment refuses.
    auto segment = path_segment(name.substr(0, slash));
    if (!segment) return segment;
    out += *segment;
    if (slash == std::string_view::npos) return out;
    out += '/';
    name.remove_prefix(slash + 1);
  }
}

std::string query(const std::vector<std::pair<std::string_view, std::string>>& parameters) {
  std::string out;
  for (const auto& [key, value] : parameters) {
    out += out.empty() ? '?' : '&';
    // Only the value is encoded, so keys must be plain names. No parameters give an empty text
    // without a "?".
    out.append(key).append("=").append(percent_encode(value));
  }
  return out;
}

}  // namespace vexa::containers
