#include "base/markup.h"

#include <gtest/gtest.h>

namespace vexa::base {
namespace {

TEST(Markup, SpansWrapTheirValue) {
  EXPECT_EQ(emphasize("srv"), "\ue000srv\ue001");
  EXPECT_EQ(emphasize(""), "\ue000\ue001");
  EXPECT_EQ(styled_span("link", 0), "\ue002\ue010link\ue003");
  EXPECT_EQ(styled_span("x", 3), "\ue002\ue013x\ue003");
}

TEST(MarkupDeathTest, StyleOutOfRangeIsFatal) {
  EXPECT_DEATH((void)styled_span("x", 4), "^inline style index out of range\n$");
  EXPECT_DEATH((void)styled_span("x", -1), "^inline style index out of range\n$");
}

TEST(Markup, StripRemovesExactlyTheMarkRanges) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"\ue000a\ue001 \ue002\ue012b\ue003", "a b"},
      {"\ue004\ue005", ""},
      // U+E006..U+E00F are not marks; U+E0FF is the last one, U+E100 is past the range.
      {"\ue006\ue00f", "\ue006\ue00f"},
      {"\ue0ff\ue100", "\ue100"},
      {"\ue0a0 powerline", " powerline"},
      {"plain \u00e9\u4e2d", "plain \u00e9\u4e2d"},
      // Cut or invalid sequences pass through untouched.
      {"\xee\x80", "\xee\x80"},
      {"a\xee", "a\xee"},
      {"\xee\x80\x41", "\xee\x80\x41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(strip_markup(c.in), c.want);
  }
  EXPECT_EQ(strip_markup(emphasize("name")), "name");
}

// Measuring keeps the Powerline glyphs a shell title may hold; an outside value loses the marks
// that would restyle the text around it.
TEST(Markup, MeasuringKeepsPowerlineAndOutsideValuesLoseTheirMarks) {
  EXPECT_EQ(strip_marks("\ue0a0 main"), "\ue0a0 main");
  EXPECT_EQ(strip_marks(emphasize("name")), "name");
  EXPECT_EQ(strip_marks(styled_span("ab", 1)), "ab");
  EXPECT_EQ(strip_marks("\ue002x"), "x") << "a U+E002 without a selector takes nothing else";
  EXPECT_EQ(defuse_marks("evil\ue000title\ue002x"), "eviltitlex");
  EXPECT_EQ(defuse_marks("\ue0b0 prompt"), "\ue0b0 prompt");
  // A name that closes its span early leaves the rest of the text unstyled.
  EXPECT_EQ(emphasize("a\ue001b\ue000"), "\ue000ab\ue001");
  EXPECT_EQ(styled_span("\ue003x\ue002", 2), "\ue002\ue012x\ue003");
}

}  // namespace
}  // namespace vexa::base
