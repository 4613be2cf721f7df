// Display widths of code points and grapheme clusters in terminal columns, and the emoji
// properties they rest on. The terminal engine and the chrome text use these same answers.
//
// A code point is 0 (combining and enclosing marks, format and control characters, Hangul
// medial vowels and final consonants), 2 (East Asian wide and fullwidth, emoji presentation)
// or 1 (everything else, including unassigned and private-use code points).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vexa::unicode {

namespace detail {
// Generated two-stage property table (tools/unicode_tables_gen.cpp): bits 0-1 the width,
// bit 2 Emoji, bit 3 Emoji_Presentation, bit 4 grapheme break class Other.
inline constexpr std::uint8_t kWidthMask = 3;
inline constexpr std::uint8_t kEmojiBit = 4;
inline constexpr std::uint8_t kEmojiPresentationBit = 8;
inline constexpr std::uint8_t kBreakOtherBit = 16;
extern const std::uint16_t kPropertyBlocks[0x110000 / 256];
extern const std::uint8_t kProperties[];

[[nodiscard]] inline std::uint8_t properties(char32_t cp) noexcept {
  if (cp > 0x10FFFF) cp = 0xFFFD;
  return kProperties[(std::size_t{kPropertyBlocks[cp >> 8]} << 8) | (cp & 0xFF)];
}
}  // namespace detail

// A code point's entry in the property table, for callers that want its width and its
// grapheme break class together for every character they print (the terminal engine): one
// table read gives both.
class CharProperties {
 public:
  explicit constexpr CharProperties(std::uint8_t bits) noexcept : bits_(bits) {}
  // 0, 1 or 2 as codepoint_width answers, but for ASCII, which the caller answers itself.
  [[nodiscard]] constexpr int width() const noexcept { return bits_ & detail::kWidthMask; }
  // Grapheme break class Other (letters, ideographs, most symbols).
  [[nodiscard]] constexpr bool break_other() const noexcept {
    return (bits_ & detail::kBreakOtherBit) != 0;
  }
  // What two code points have in common: one mask for a test of both, on the print path.
  [[nodiscard]] friend constexpr CharProperties operator&(CharProperties a,
                                                          CharProperties b) noexcept {
    return CharProperties(static_cast<std::uint8_t>(a.bits_ & b.bits_));
  }

 private:
  std::uint8_t bits_;
};

[[nodiscard]] inline CharProperties char_properties(char32_t cp) noexcept {
  return CharProperties(detail::properties(cp));
}

inline constexpr char32_t kVariationSelector15 = 0xFE0E;  // text presentation
inline constexpr char32_t kVariationSelector16 = 0xFE0F;  // emoji presentation

// Width of one code point: 0, 1 or 2. Values past U+10FFFF count as U+FFFD.
[[nodiscard]] inline int codepoint_width(char32_t cp) noexcept {
  if (cp >= 0x20 && cp < 0x7F) return 1;
  return detail::properties(cp) & detail::kWidthMask;
}

// Whether the code point has the Emoji property (this includes the digits, '#' and '*').
[[nodiscard]] inline bool is_emoji(char32_t cp) noexcept {
  return (detail::properties(cp) & detail::kEmojiBit) != 0;
}

// Whether the code point is shown as emoji by default (Emoji_Presentation).
[[nodiscard]] inline bool is_emoji_presentation(char32_t cp) noexcept {
  return (detail::properties(cp) & detail::kEmojiPresentationBit) != 0;
}

[[nodiscard]] constexpr bool is_regional_indicator(char32_t cp) noexcept {
  return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}

// The sum of the code points' widths of a UTF-8 text, where a code point followed by U+FE0F
// counts 2. This sums code points, not clusters: grapheme_width measures one cluster.
[[nodiscard]] std::size_t str_width(std::string_view text) noexcept;

// Width of one grapheme cluster in terminal cells: the widest of its code points, except that
// a second code point U+FE0F after an emoji makes it 2, a second code point U+FE0E after an
// emoji-presentation character makes it 1, and a pair of regional indicators (a flag) is 2.
// A cluster of zero-width code points only (a lone combining mark) is 0.
[[nodiscard]] int grapheme_width(std::string_view cluster) noexcept;
[[nodiscard]] int grapheme_width(std::span<const char32_t> cluster) noexcept;

// Width of one grapheme cluster in chrome text (tab titles, pages, fields), which draws
// emoji wide even without U+FE0F: min(str_width, 2), except that a cluster of str_width 1 whose
// first code point is a non-ASCII emoji is 2, apart from U+2197 and U+23F4..U+23F7 (the chrome
// draws those as built-in one-cell glyphs). Zero-width clusters give 0.
[[nodiscard]] int cluster_width(std::string_view cluster) noexcept;

// The same rule one code point at a time, for callers that build clusters as they go: the
// cluster's width after `next` joins it, given its width so far, its first code point, and
// whether next is its second code point.
[[nodiscard]] inline int grapheme_width_with(int width, char32_t first, bool second,
                                             char32_t next) noexcept {
  if (second) {
    if (next == kVariationSelector16 && is_emoji(first)) return 2;
    if (next == kVariationSelector15 && is_emoji_presentation(first)) return 1;
    if (is_regional_indicator(first) && is_regional_indicator(next)) return 2;
  }
  const int w = codepoint_width(next);
  return w > width ? w : width;
}

}  // namespace vexa::unicode
