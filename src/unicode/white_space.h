// The Unicode White_Space property, and trimming and splitting by it.
#pragma once

#include <string_view>
#include <vector>

namespace vexa::unicode {

// Whether the code point has the White_Space property (Unicode 15: 25 code points).
[[nodiscard]] constexpr bool is_white_space(char32_t cp) noexcept {
  if (cp <= 0x20) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
  if (cp < 0x85) return false;
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// The text without leading and trailing White_Space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text) noexcept;

// The pieces between runs of White_Space; no empty pieces.
[[nodiscard]] std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace vexa::unicode
