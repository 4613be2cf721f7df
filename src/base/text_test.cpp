#include "base/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::base {
namespace {

TEST(Text, TableEntriesSurviveGeneration) {
  // By number: the ids are fixed, since other tables and stored data hold them. Non-ASCII and
  // "\n" line breaks.
  EXPECT_EQ(text(TextId{0}), "Home");
  EXPECT_EQ(text(TextId{25}), "\u2190");
  EXPECT_EQ(text(TextId{499}), "required \u00b7 e.g. ~/project");
  EXPECT_EQ(text(TextId{444}), "General\nNetwork\nStorage\nUse");
  EXPECT_EQ(text(TextId{955}), "{source} must be a number from {min} to {max}, not \"{value}\"");
}

TEST(TextDeathTest, IdWithoutEntryIsFatal) {
  EXPECT_DEATH((void)text(TextId{1}), "^UI text id has no entry\n$");
  EXPECT_DEATH((void)text(TextId{65535}), "^UI text id has no entry\n$");
}

TEST(TextFormat, ReplacesEveryPlaceholderOfTableTexts) {
  EXPECT_EQ(text_format(TextId::ActionError, {{"what", "Upload"}, {"error", "disk full"}}),
            "Upload: disk full");
  // Both occurrences of {font}; argument order does not matter.
  EXPECT_EQ(text_format(TextId::FontMissing, {{"font", "Mono"}}),
            "vexa draws its text in Mono, which is not installed on this computer. Install Mono, "
            "or Windows Terminal, which brings it, and start vexa again.");
  const std::vector<TextArg> args = {
      {"value", "x"}, {"max", "8"}, {"min", "1"}, {"source", "--scale"}};
  EXPECT_EQ(text_format(TextId::OptionNotNumber, args),
            "--scale must be a number from 1 to 8, not \"x\"");
}

TEST(TextFormat, SubstitutionEdgeCases) {
  struct Case {
    std::string_view pattern;
    std::vector<TextArg> args;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {"no placeholders", {{"a", "1"}}, "no placeholders"},
      {"{a}{a}{a}", {{"a", "xy"}}, "xyxyxy"},
      {"{missing} stays", {{"a", "1"}}, "{missing} stays"},
      {"open { brace", {{"a", "1"}}, "open { brace"},
      {"unclosed {a", {{"a", "1"}}, "unclosed {a"},
      {"{{a}}", {{"a", "1"}}, "{1}"},
      {"{}", {{"", "empty"}}, "empty"},
      {"", {{"a", "1"}}, ""},
      // Values are never searched for placeholders, so outside text cannot pull in another
      // argument.
      {"{a} {b}", {{"a", "{b}"}, {"b", "2"}}, "{b} 2"},
      {"{a}", {{"a", "{a}"}}, "{a}"},
      // The first argument of a name wins, as when arguments are applied in order.
      {"{a}", {{"a", "first"}, {"a", "second"}}, "first"},
      {"caf\u00e9 {n}\u2026", {{"n", "\u00fc"}}, "caf\u00e9 \u00fc\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(detail::substitute(c.pattern, c.args), c.want);
  }
}

TEST(TextLine, ReturnsLinesWithoutEndings) {
  EXPECT_EQ(text_line(TextId::ContainerDetailsTabLabels, 0), "General");
  EXPECT_EQ(text_line(TextId::ContainerDetailsTabLabels, 3), "Use");
  EXPECT_EQ(text_line(TextId::RestartPolicyLabels, 1), "Whenever it exits");

  struct Case {
    std::string_view list;
    std::size_t line;
    std::optional<std::string_view> want;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", 0, "a"},
      {"a\r\nb\r\n", 1, "b"},
      {"a\r\nb\r\n", 2, std::nullopt},  // a final line break starts no new line
      {"a\n\nc", 1, ""},
      {"a\n\nc", 2, "c"},
      {"a\r", 0, "a\r"},  // a lone carriage return is not a line ending
      {"", 0, std::nullopt},
      {"single", 0, "single"},
      {"single", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "list " << testing::PrintToString(c.list) << " line "
                                    << c.line);
    EXPECT_EQ(detail::list_line(c.list, c.line), c.want);
  }
}

TEST(TextLineDeathTest, ShortListIsFatal) {
  EXPECT_DEATH((void)text_line(TextId::ContainerDetailsTabLabels, 4),
               "^i18n list is missing a required line\n$");
  EXPECT_DEATH((void)text_line(TextId::HomeTitle, 1), "^i18n list is missing a required line\n$");
}

}  // namespace
}  // namespace vexa::base
