/*
 * Runs paragraph_present over a table of bodies, paragraphs and expected answers.
 */
#include "app/pages/dialog_texts.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

TEST(DialogTextsTest, AParagraphIsPresentOnlyBetweenBlankLines) {
  struct Case {
    const char* body;
    const char* paragraph;
    bool present;
  };
  // A single line feed does not split, so b is missing from the second body; ab fails for b
  // because pieces must match whole.
  const Case cases[] = {
      {"a\n\nb", "  b  ", true},
      {"a\nb", "b", false},
      {"welcome\n\nrules apply\n", "rules apply", true},
      {"a", "", true},
      {"a", " \n ", true},
      {"", "a", false},
      {"ab\n\nc", "b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(paragraph_present(c.body, c.paragraph), c.present) << c.body << "|" << c.paragraph;
}

}  // namespace
}  // namespace vexa::app
