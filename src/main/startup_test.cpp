#include "host/testing/child_process.h"
#include "host/testing/test_fonts.h"

#include <gtest/gtest.h>

namespace vexa::main {
namespace {

using host::testing::environment_with;
using host::testing::run_child;

// With no font at all, the program says which family it needs and ends with status 1 before
// any window opens (no display here, so only the standard error line).
TEST(StartupTest, MissingPrimaryFamilyEndsWithStatusOne) {
  host::text::TestFontConfig no_fonts({}, false);
  const auto result = run_child(
      {VEXA_PROGRAM},
      environment_with({"FONTCONFIG_FILE=" + no_fonts.file(), "DISPLAY", "WAYLAND_DISPLAY"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "vexa: vexa draws its text in Cascadia Mono, which is not installed on this computer. "
            "Install Cascadia Mono, or Windows Terminal, which brings it, and start vexa again.\n");
}

// Fonts are there but no display: the window cannot open, which is fatal with status 101.
TEST(StartupTest, NoDisplayEndsWithStatus101) {
  host::text::TestFontConfig fonts({host::text::kDejaVuFolder});
  const auto result = run_child(
      {VEXA_PROGRAM},
      environment_with({"FONTCONFIG_FILE=" + fonts.file(), "DISPLAY", "WAYLAND_DISPLAY"}));
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "failed to open a window: The display could not be opened: GTK cannot open the "
            "display (none set)\n");
}

}  // namespace
}  // namespace vexa::main
