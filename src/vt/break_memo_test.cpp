// The break memo answers exactly as the break test it remembers, including the state it
// leaves, for texts whose pairs repeat (so most answers come from the table).
#include "vt/detail/break_memo.h"

#include <gtest/gtest.h>

#include <string>

#include "unicode/utf8.h"

namespace vexa::vt {
namespace {

TEST(BreakMemo, AgreesWithTheBreakTest) {
  // Flags (regional-indicator parity), ZWJ families, skin tones, marks, Hangul and ASCII.
  const std::string piece =
      "\U0001F1FA\U0001F1F8\U0001F1E9\U0001F1EA\U0001F1EB a\U0001F468\u200d\U0001F469\u200d"
      "\U0001F467 \U0001F44D\U0001F3FD e\u0301\u0302 \ud55c\uad6d\uc5b4 \u2764\ufe0f\r\n";
  std::string text;
  for (int i = 0; i < 50; ++i) text += piece;
  const std::u32string cps = unicode::to_code_points(text);
  BreakMemo memo;
  unicode::GraphemeBreakState direct;
  unicode::GraphemeBreakState remembered;
  for (std::size_t i = 1; i < cps.size(); ++i) {
    ASSERT_EQ(memo.breaks(remembered, cps[i - 1], cps[i]),
              unicode::grapheme_break(direct, cps[i - 1], cps[i]))
        << "at " << i;
    ASSERT_EQ(remembered.value, direct.value) << "at " << i;
  }
}

}  // namespace
}  // namespace vexa::vt
