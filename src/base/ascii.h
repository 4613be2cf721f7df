// ASCII letter case, for protocol words (header names, tokens, counter names) that compare
// without regard to case; other bytes are left as they are.
#pragma once

#include <algorithm>
#include <string_view>

namespace vexa::base {

[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr bool equals_ascii_case(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace vexa::base
