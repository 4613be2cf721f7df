// UTF-8 validation, White_Space trimming and splitting.
#include "ssh_client/text_rules.h"

#include <gtest/gtest.h>

namespace vexa::ssh_client {
namespace {

TEST(TextRules, Utf8ValidationRejectsMalformedSequences) {
  const struct {
    std::string_view bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},          // é
      {"\xF0\x9F\x98\x80", true},  // U+1F600
      {"\xEF\xBF\xBD", true},      // U+FFFD itself
      {"\xC3", false},             // cut short
      {"\xC0\xAF", false},         // overlong
      {"\xED\xA0\x80", false},     // surrogate
      {"\xF4\x90\x80\x80", false}, // past U+10FFFF
      {"\xFF", false},
      {"a\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

TEST(TextRules, FirstCharTellsMalformedBytesFromALiteralReplacementCharacter) {
  const struct {
    std::string_view bytes;
    Utf8Char want;
  } cases[] = {
      {"", {0, 0, false}},
      {"a\xC3", {'a', 1, true}},
      {"\xC3\xA9x", {0xE9, 2, true}},
      {"\xF0\x9F\x98\x80", {0x1F600, 4, true}},
      {"\xEF\xBF\xBD", {0xFFFD, 3, true}},
      // Ill-formed input is stepped over one byte at a time, however long the bad run.
      {"\xF0\x9F\x98", {0xFFFD, 1, false}},
      {"\xE2\x80" "a", {0xFFFD, 1, false}},
      {"\xC0\xAF", {0xFFFD, 1, false}},
      {"\xED\xA0\x80", {0xFFFD, 1, false}},
      {"\x80", {0xFFFD, 1, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Utf8Char got = first_utf8_char(c.bytes);
    EXPECT_EQ(got.value, c.want.value);
    EXPECT_EQ(got.length, c.want.length);
    EXPECT_EQ(got.valid, c.want.valid);
  }
}

TEST(TextRules, TrimUsesUnicodeWhiteSpace) {
  // NBSP, U+3000 and U+2028 are white space; U+200B (zero width space) is not.
  EXPECT_EQ(trim_white_space("\xC2\xA0 a b\t\xE3\x80\x80"), "a b");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");
  EXPECT_EQ(trim_white_space(" \t\r\n"), "");
  // A trailing multi-byte character that is not white space stays.
  EXPECT_EQ(trim_white_space("x\xC3\xA9 "), "x\xC3\xA9");
}

TEST(TextRules, ControlCharactersIncludeDelAndC1) {
  EXPECT_TRUE(has_control_char("a\tb"));
  EXPECT_TRUE(has_control_char("a\x7F"));
  EXPECT_TRUE(has_control_char("a\xC2\x85"));
  EXPECT_FALSE(has_control_char("caf\xC3\xA9 ok"));
}

// Each control character written out, so two odd names never look alike.
TEST(TextRules, EscapedControlsShowWhatTheTextHolds) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a\nb", "a\\nb"},
      {"c\td\r", "c\\td\\r"},
      {std::string_view("x\0y", 3), "x\\x00y"},
      {"\x1b[31m\x7F", "\\x1b[31m\\x7f"},
      {"a\xC2\x85-", "a\\u0085-"},  // C1 NEL
      {"back\\slash\n", "back\\\\slash\\n"},
      {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"},  // the rest is left as it is, ill-formed bytes too
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(escape_control_chars(text), shown) << text;
}

}  // namespace
}  // namespace vexa::ssh_client
