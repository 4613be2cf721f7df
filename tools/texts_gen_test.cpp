// Runs the text table generator on small tables: what it writes, and the rows it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A test passes a table to generate(), which runs the real generator through the shell and returns
// this pair: the exit status, or -1 if the command did not exit normally, and everything written
// to stderr. The generated files stay in the fixture's folder, where read() fetches them.
struct Outcome {
  int status = -1;
  std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TextsGen : public testing::Test {
 protected:
  // The paths are the same on every call within a test, so a second run finds the header left by
  // the first.
  Outcome generate(const std::string& table) {
    const fs::path input = dir_.write("texts.tsv", table);
    const std::string command = std::string(VEXA_TEXTS_GEN) + " " + input.string() + " " +
                                table_.string() + " " + ids_.string() + " 2>" +
                                (dir_.path() / "err").string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir_.path() / "err")};
  }

  // Must stay declared before table_ and ids_, whose initializers call dir_.path().
  vexa::test_support::TempDir dir_;
  fs::path table_ = dir_.path() / "texts_table.cpp";
  fs::path ids_ = dir_.path() / "text_ids.h";
};

TEST_F(TextsGen, WritesTheTableAndNamesEveryId) {
  const Outcome done =
      generate("# comment\n0\tHomeTitle\tHome\n\n3\tTwoLines\ta\\nb \\\\ c\\d\r\n");
  ASSERT_EQ(done.status, 0) << done.err;
  const std::string ids = read(ids_);
  EXPECT_NE(ids.find("  HomeTitle = 0,\n  TwoLines = 3,\n"), std::string::npos) << ids;
  const std::string table = read(table_);
  EXPECT_NE(table.find("{{\"Home\", 4}, true},  // 0 HomeTitle"), std::string::npos) << table;
  // Ids 1 and 2 have no row, so they become empty entries that keep id 3 at index 3.
  EXPECT_NE(table.find("    {{}, false},\n    {{}, false},\n"), std::string::npos) << table;
  // The 9 counts bytes after unescaping: a, line break, b, space, backslash, space, c, backslash,
  // d. The trailing carriage return is dropped.
  EXPECT_NE(table.find("{{\"a\\012b \\\\ c\\\\d\", 9}, true},  // 3 TwoLines"), std::string::npos)
      << table;
}

TEST_F(TextsGen, LeavesTheHeaderAloneWhenOnlyTextsChange) {
  // Editing a text must not rebuild everything that includes base/text.h.
  ASSERT_EQ(generate("0\tHomeTitle\tHome\n").status, 0);
  // An hour back, so a rewrite shows even where file times are coarse.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(ids_, old_time);
  ASSERT_EQ(generate("0\tHomeTitle\tStart\n").status, 0);
  EXPECT_EQ(fs::last_write_time(ids_), old_time);
  EXPECT_NE(read(table_).find("\"Start\""), std::string::npos);
  // A new name changes the header's content, so this time it is rewritten.
  ASSERT_EQ(generate("0\tStartTitle\tStart\n").status, 0);
  EXPECT_NE(fs::last_write_time(ids_), old_time);
}

TEST_F(TextsGen, RefusesABadRowNamingItsLine) {
  struct Case {
    std::string table;
    // Row faults start with the line number; the fault of a table without rows has none, hence the
    // leading space in " no texts".
    std::string message;  // after "<file>:"
  };
  const std::vector<Case> cases = {
      {"0\tHome\n", "1: expected id<TAB>name<TAB>text"},
      {"0\tHomeTitle\tHome\n1\tTabbed\ta\tb\n", "2: more than two tabs"},
      {"x\tHomeTitle\tHome\n", "1: id is not a number from 0 to 65535"},
      {"65536\tHomeTitle\tHome\n", "1: id is not a number from 0 to 65535"},
      {"\tHomeTitle\tHome\n", "1: id is not a number from 0 to 65535"},
      {"0\thome_title\tHome\n", "1: name \"home_title\" is not PascalCase letters and digits"},
      {"0\t\tHome\n", "1: name \"\" is not PascalCase letters and digits"},
      {"0\tHomeTitle\tHome\n# x\n0\tOther\tHome\n", "3: id 0 appears twice (first on line 1)"},
      {"0\tHomeTitle\tHome\n1\tHomeTitle\tStart\n",
       "2: name HomeTitle appears twice (first on line 1)"},
      {"# only a comment\n", " no texts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const Outcome refused = generate(c.table);
    EXPECT_EQ(refused.status, 1);
    // Comparing the whole of stderr also proves that nothing follows the first fault.
    EXPECT_EQ(refused.err, (dir_.path() / "texts.tsv").string() + ":" + c.message + "\n");
  }
}

}  // namespace
