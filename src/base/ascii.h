// ASCII letter case, for protocol words (header names, tokens, counter names) that compare
// without regard to case; other bytes are left as they are.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vexa::base {

[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr char ascii_upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with its ASCII letters in upper case, as names are ordered without regard to case.
[[nodiscard]] inline std::string ascii_upper_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

[[nodiscard]] constexpr bool equals_ascii_case(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace vexa::base
