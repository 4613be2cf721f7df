// UTF-8 decoding for the Unicode helpers and their callers. Malformed input is never an error:
// each maximal ill-formed subpart decodes as one U+FFFD, as the Unicode Standard recommends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t cp;
  std::uint8_t length;  // bytes consumed, 1 to 4; 0 only at the end of the text
};

namespace detail {
[[nodiscard]] Decoded decode_utf8_multibyte(std::string_view text, std::size_t pos) noexcept;
}  // namespace detail

// The code point starting at byte pos (pos < text.size()).
[[nodiscard]] inline Decoded decode_utf8(std::string_view text, std::size_t pos) noexcept {
  if (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
    return {static_cast<char32_t>(text[pos]), 1};
  }
  return detail::decode_utf8_multibyte(text, pos);
}

// Whether d, decoded at pos, is a code point the text holds rather than the stand-in for an
// ill-formed subpart (a literal U+FFFD is one the text holds).
[[nodiscard]] inline bool is_well_formed(std::string_view text, std::size_t pos,
                                         Decoded d) noexcept {
  return d.cp != kReplacement || text.compare(pos, 3, "\xEF\xBF\xBD") == 0;
}

// The length of the text's longest prefix of at most max_bytes that does not end inside a
// character's bytes.
[[nodiscard]] inline std::size_t utf8_prefix_length(std::string_view text,
                                                    std::size_t max_bytes) noexcept {
  if (max_bytes >= text.size()) return text.size();
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// Every code point of the text, decoded as decode_utf8 does.
[[nodiscard]] std::u32string to_code_points(std::string_view text);

// Whether the text is well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;

// Appends the text with each ill-formed subpart replaced by U+FFFD. The result takes at most
// three times the input's bytes.
void append_valid_utf8(std::string& out, std::string_view text);

// Appends the UTF-8 form of a scalar value (surrogates and values past U+10FFFF become U+FFFD).
void append_utf8(std::string& out, char32_t cp);

}  // namespace vexa::unicode
