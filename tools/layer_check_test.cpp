// Runs the layer check on a small tree: which includes it lets through and which it refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/testing/commands.h"
#include "base/testing/temp_dir.h"

namespace {

// The include cases and the link test both run the checker named by VEXA_LAYER_CHECK over a
// throwaway tree, with this arrow table as its rules, then compare exit status and stderr text. A
// name before the colon may use the names after it, and arrows chain: top reaches low through mid.
// A nested folder has its own line and gains nothing from its parent, so top/inner reaches low but
// not mid.
constexpr const char* kArrows =
    "# a small house\n"
    "low:\n"
    "mid: low\n"
    "top: mid\n"
    "top/inner: low\n"
    "host: top\n";

struct Case {
  // Path below src/, so its folder decides which line of the table applies.
  const char* file;
  const char* line;
  const char* fault;  // empty when the include is allowed
};

TEST(LayerCheck, AllowsArrowsFollowedThroughAndRefusesTheRest) {
  const Case cases[] = {
      {"top/a.cpp", "#include \"low/x.h\"", ""},
      {"top/a.cpp", "#include \"top/b.h\"", ""},
      {"top/a.cpp", "  #  include <vector>", ""},
      {"host/w.cpp", "#include <gtk/gtk.h>", ""},
      {"mid/a.cpp", "#include \"other/x.h\"", ""},
      {"low/a.cpp", "#include \"mid/x.h\"", "src/low/a.cpp:1: includes \"mid/x.h\": low has no arrow to mid"},
      {"top/inner/a.cpp", "#include \"mid/x.h\"", "top/inner has no arrow to mid"},
      {"top/a.cpp", "#include \"low/detail/x.h\"", "the inside of low"},
      {"mid/a.cpp", "#include <glib.h>", "only host/ and main/ know GTK"},
      {"low/a.cpp", "namespace vexa::low::detail {", ""},
      {"mid/a.cpp", "using nlohmann::detail::value_t;", ""},
      {"mid/a.cpp", "return low::detail::peek(x);", "uses the detail namespace of low"},
      {"stray/a.cpp", "#include \"low/x.h\"", "src/stray/a.cpp:0: its folder has no line"},
  };
  for (const Case& c : cases) {
    // A new tree for each case, so a refused file from one case cannot fail the next.
    const vexa::test_support::TempDir dir;
    const auto table = dir.write("layers.txt", kArrows);
    dir.write(std::string("src/") + c.file, std::string(c.line) + "\n");
    const std::string err = (dir.path() / "err").string();
    const int status = vexa::test_support::run(std::string(VEXA_LAYER_CHECK) + " " +
                                               table.string() + " " + (dir.path() / "src").string() +
                                               " 2>" + err);
    const std::string said = vexa::test_support::run_command("cat " + err);
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(status, 0) << c.file << ": " << c.line << "\n" << said;
    } else {
      // Exactly 1, since 2 is the status for a table that cannot be read.
      EXPECT_EQ(status, 1) << c.file << ": " << c.line;
      EXPECT_NE(said.find(c.fault), std::string::npos) << said;
    }
  }
}

TEST(LayerCheck, RefusesALinkAcrossAMissingArrow) {
  const vexa::test_support::TempDir dir;
  const auto table = dir.write("layers.txt", kArrows);
  dir.write("src/top/a.cpp", "#include \"low/x.h\"\n");
  // The source tree holds one allowed include throughout, so a refusal here comes from the links
  // list.
  const auto check = [&](const std::string& links) {
    const auto list = dir.write("links.txt", links);
    const std::string err = (dir.path() / "err").string();
    const int status = vexa::test_support::run(std::string(VEXA_LAYER_CHECK) + " " + table.string() + " " +
                                               (dir.path() / "src").string() + " " + list.string() + " 2>" + err);
    return std::pair{status, vexa::test_support::run_command("cat " + err)};
  };
  // Each row is a target, its folder, then what it links. Threads has no row of its own and is let
  // through.
  const std::string libraries = "vexa_low low\nvexa_mid mid vexa_low\nvexa_inner top/inner vexa_low Threads\n";
  EXPECT_EQ(check(libraries + "vexa_top top vexa_mid vexa_low\n").first, 0);
  // The include table allows all of it; the link from low up to top widens low.
  const auto [status, said] = check(libraries + "vexa_top top vexa_mid\nvexa_low_helpers low vexa_top\n");
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("links: vexa_low_helpers links vexa_top: low has no arrow to top"), std::string::npos) << said;
  // top/inner has an arrow to low alone, so linking vexa_mid is refused.
  EXPECT_EQ(check(libraries + "vexa_inner2 top/inner vexa_mid\n").first, 1);
  EXPECT_EQ(check("vexa_stray stray vexa_low\n" + libraries).first, 1);
}

TEST(LayerCheck, RefusesATableItCannotRead) {
  const vexa::test_support::TempDir dir;
  // The colon after the name is missing.
  const auto table = dir.write("layers.txt", "low\n");
  EXPECT_EQ(vexa::test_support::run(std::string(VEXA_LAYER_CHECK) + " " + table.string() + " " +
                                    dir.path().string() + " 2>/dev/null"),
            2);
}

}  // namespace
