// parse_decimal: the unsigned number form several readers share (the forward file, HTTP heads,
// the proxy's ports): ASCII digits after at most one leading '+', nothing else, and within the
// type's width.
#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <string_view>

namespace vexa::base {

template <std::unsigned_integral T>
[[nodiscard]] std::optional<T> parse_decimal(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<T>(c - '0');
    if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}

}  // namespace vexa::base
