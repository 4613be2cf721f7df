/*
 * Checks path_and_name_text against a table of paths: a plain file, a trailing slash, the root, a
 * final ".." and invalid bytes.
 */
#include "app/ssh/path_texts.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

TEST(PathTexts, NamesAreTheLastNormalComponentAndBadBytesShowAsReplacements) {
  struct Case {
    std::string path;
    std::string shown_path;
    std::string name;
  };
  // Each \xE9 is a lone byte that is not valid UTF-8 here, so it shows as one U+FFFD.
  const Case cases[] = {
      {"/home/me/logs/a.txt", "/home/me/logs/a.txt", "a.txt"},
      {"/home/me/logs/", "/home/me/logs/", "logs"},
      {"/", "/", "/"},
      {"/home/me/..", "/home/me/..", "/home/me/.."},
      {"/tmp/r\xE9sum\xE9.pdf", "/tmp/r\uFFFDsum\uFFFD.pdf", "r\uFFFDsum\uFFFD.pdf"},
  };
  for (const Case& c : cases) {
    const PathTexts texts = path_and_name_text(c.path);
    EXPECT_EQ(texts.path, c.shown_path) << c.path;
    EXPECT_EQ(texts.name, c.name) << c.path;
  }
}

}  // namespace
}  // namespace vexa::app
