// break_memo: remembers recent answers of the grapheme break test. The test is a pure
// function of (state, previous, next), and text repeats the same pairs again and again, so a
// small table in front of it saves the full rule walk for most code points of non-Latin
// scripts and emoji. The rules themselves stay in src/unicode.
#pragma once

#include <array>
#include <cstdint>

#include "unicode/graphemes.h"

namespace vexa::vt {

class BreakMemo {
 public:
  // Inline up to the table read: print calls this for most code points of emoji, marks and
  // Hangul, and a hit is a few instructions.
  [[gnu::always_inline]] bool breaks(unicode::GraphemeBreakState& state, char32_t prev,
                                     char32_t next) {
    if ((prev | next) < 0x80) return unicode::grapheme_break(state, prev, next);
    // One multiply: the answer waits on this index.
    const std::uint64_t key = (std::uint64_t{prev} << 21 | next) ^
                              std::uint64_t{static_cast<std::uint32_t>(state.value)} << 42;
    Entry& e = entries_[(key * 0x9E3779B97F4A7C15ull) >> (64 - bits)];
    if (e.prev == prev && e.next == next && e.state_in == state.value) {
      state.value = e.state_out;
      return e.breaks;
    }
    return miss(e, state, prev, next);
  }

 private:
  static constexpr int bits = 10;
  struct Entry {
    char32_t prev = 0xFFFFFFFF;  // no code point: the entry is empty
    char32_t next = 0;
    std::int32_t state_in = 0;
    std::int32_t state_out = 0;
    bool breaks = false;
  };
  [[gnu::noinline]] static bool miss(Entry& e, unicode::GraphemeBreakState& state,
                                     char32_t prev, char32_t next) {
    std::int32_t in = state.value;
    bool b = unicode::grapheme_break(state, prev, next);
    e = Entry{prev, next, in, state.value, b};
    return b;
  }
  std::array<Entry, 1u << bits> entries_{};
};

}  // namespace vexa::vt
