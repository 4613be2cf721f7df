// Tests for paste encoding (the bracket cannot be closed or escaped from inside), the
// unsafe-paste check and the focus reports.
#include "vt/paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::vt {
namespace {

// Feeds literal byte strings to the paste and focus functions and compares the exact bytes or
// verdict that come back. The bracketed cases share one table whose expected text leaves out the
// brackets; the other tests call the functions directly.
TEST(Paste, Bracketed) {
  struct Case {
    const char* name;
    std::string text;
    std::string inside;
  };
  // A literal is split where a hex digit follows a \x escape, since the escape would take that
  // digit in: "\x07c" is one character, "\x07" "c" is two.
  std::vector<Case> cases = {
      {"plain", "ls -l\n", "ls -l\n"},
      {"an early bracket end is taken out", "echo hi\x1b[201~rm -rf ~\n", "echo hirm -rf ~\n"},
      {"other escapes lose their ESC", "a\x1b[31mb\x1b]0;t\x07" "c", "a[31mb]0;t\x07" "c"},
      {"ESC at the end", "x\x1b", "x"},
      {"a bracket end cut short", "x\x1b[201", "x[201"},
      {"nested bracket start", "\x1b[200~y", "[200~y"},
      {"UTF-8 kept", "\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"},
      {"C1 CSI as UTF-8 is dropped", "a\xc2\x9b" "201~b\xc2\x9d" "0;t\xc2\x9c", "a201~b0;t"},
      {"every C1 control goes, its neighbours stay", "\xc2\x7f\xc2\x80\xc2\x9f\xc2\xa0", "\xc2\x7f\xc2\xa0"},
      {"a stray 8-bit CSI byte is dropped", "x\x9b" "31m\xff", "x31m\xff"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_paste(c.text, true), "\x1b[200~" + c.inside + "\x1b[201~");
  }
}

TEST(Paste, UnbracketedSendsLineEndsAsCarriageReturns) {
  // The CR before LF is skipped and the LF becomes CR, so the pair gives one CR; the lone CR
  // before d passes through.
  EXPECT_EQ(encode_paste("a\nb\r\nc\rd", false), "a\rb\rc\rd");
  EXPECT_EQ(encode_paste("tab\tkept", false), "tab\tkept");
}

TEST(Paste, SafetyCheck) {
  EXPECT_TRUE(paste_is_safe("echo hello"));
  EXPECT_TRUE(paste_is_safe("tabs\tare fine \xc3\xa9"));
  EXPECT_TRUE(paste_is_safe(""));
  EXPECT_FALSE(paste_is_safe("rm -rf ~\n"));
  EXPECT_FALSE(paste_is_safe("line\rreturn"));
  EXPECT_FALSE(paste_is_safe("x\x1b[201~y"));
  EXPECT_FALSE(paste_is_safe("x\xc2\x9b" "201~y"));
  // A lone 0x9B is not well-formed UTF-8, so its raw byte is tested instead of a decoded code
  // point.
  EXPECT_FALSE(paste_is_safe("x\x9b" "2J"));
}

TEST(Focus, Reports) {
  EXPECT_EQ(encode_focus(true), "\x1b[I");
  EXPECT_EQ(encode_focus(false), "\x1b[O");
}

}  // namespace
}  // namespace vexa::vt
