/*
 * Checks single_line_text on control runs at the start, middle and end of a text.
 */
#include "app/input/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::app {
namespace {

TEST(SingleLineText, ControlRunsBetweenWordsBecomeOneSpace) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Tab and escape form one run, and "[31m" stays as ordinary text. The literal with \xff is split
  // because b is a hex digit and would extend the escape.
  for (const Case& c : {Case{"a\r\nb", "a b"}, Case{"a\n b", "a b"}, Case{"\nab", "ab"},
                        Case{"a\n", "a"}, Case{"a\t\x1b[31mb", "a [31mb"},
                        Case{"x\n\xe3\x80\x80y", "x\xe3\x80\x80y"}, Case{"a\xc2\x85\xff" "b", "a b"},
                        Case{"", ""}}) {
    EXPECT_EQ(single_line_text(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace vexa::app
