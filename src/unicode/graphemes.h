// Extended grapheme clusters (Unicode Standard Annex 29): a break test between two code points
// for callers that see one code point at a time, and Graphemes, the clusters of a UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "unicode/width.h"

namespace vexa::unicode {

// What the break test remembers between calls (regional-indicator parity, emoji ZWJ runs).
// A default-constructed state starts a text.
struct GraphemeBreakState {
  std::int32_t value = 0;
};

namespace detail {
// Break classes the ASCII fast path records; graphemes.cpp checks them against utf8proc's.
inline constexpr std::int32_t kBreakOther = 1;
inline constexpr std::int32_t kBreakCr = 2;
inline constexpr std::int32_t kBreakLf = 3;
inline constexpr std::int32_t kBreakControl = 4;

[[nodiscard]] bool grapheme_break_slow(GraphemeBreakState& state, char32_t prev,
                                       char32_t next) noexcept;
}  // namespace detail

// The break test's quick rule, for callers that hold both code points' properties: two
// characters of class Other always break. True when it applies, with the state left as
// grapheme_break would leave it; false when grapheme_break has to decide.
[[nodiscard]] inline bool others_break(GraphemeBreakState& state, CharProperties prev,
                                       CharProperties next) noexcept {
  if (!(prev & next).break_other()) return false;
  state.value = detail::kBreakOther;
  return true;
}

// Whether a cluster boundary lies between prev and next, the code points of a text in order.
// The state must be the one the previous call for this text left (or fresh at its start).
[[nodiscard]] inline bool grapheme_break(GraphemeBreakState& state, char32_t prev,
                                         char32_t next) noexcept {
  // Between two ASCII characters only CR LF holds together.
  if ((prev | next) < 0x80) {
    state.value = next == '\r'                 ? detail::kBreakCr
                  : next == '\n'               ? detail::kBreakLf
                  : next < 0x20 || next == 0x7F ? detail::kBreakControl
                                               : detail::kBreakOther;
    return !(prev == '\r' && next == '\n');
  }
  // Two characters of class Other leave the state utf8proc would.
  if (others_break(state, char_properties(prev), char_properties(next))) return true;
  return detail::grapheme_break_slow(state, prev, next);
}

// One cluster: its byte offset in the text and its bytes.
struct Grapheme {
  std::size_t offset;
  std::string_view text;
};

// The clusters of a UTF-8 text, in order. Ill-formed bytes count as U+FFFD (as decode_utf8
// reads them) and are kept in the cluster text as they are.
//   for (Grapheme g : Graphemes(text)) ...
class Graphemes {
 public:
  explicit Graphemes(std::string_view text) noexcept : text_(text) {}

  class Iterator {
   public:
    using value_type = Grapheme;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(std::string_view text) noexcept;

    [[nodiscard]] Grapheme operator*() const noexcept {
      return {start_, text_.substr(start_, end_ - start_)};
    }
    Iterator& operator++() noexcept;
    Iterator operator++(int) noexcept {
      Iterator old = *this;
      ++*this;
      return old;
    }
    [[nodiscard]] bool operator==(std::default_sentinel_t) const noexcept {
      return start_ >= text_.size();
    }
    [[nodiscard]] bool operator==(const Iterator& other) const noexcept {
      return start_ == other.start_;
    }

   private:
    void scan() noexcept;

    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    char32_t first_ = 0;  // first code point of the current cluster
    GraphemeBreakState state_;
  };

  [[nodiscard]] Iterator begin() const noexcept { return Iterator(text_); }
  [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

 private:
  std::string_view text_;
};

}  // namespace vexa::unicode
