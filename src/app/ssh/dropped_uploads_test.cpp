#include "app/ssh/dropped_uploads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

namespace jobs = transport::transfer_jobs;

std::string uri(const std::filesystem::path& path) { return "file://" + path.string(); }

// The dropped files go first as one upload, the folders follow one by one in drop order;
// links, missing paths and other URIs are left out, and a folder leaves no total.
TEST(DroppedUploadsTest, FilesFirstThenFoldersWithoutLinksOrStrangers) {
  test_support::TempDir dir;
  const auto a = dir.write("a.txt", "12345");
  dir.write("f1/x", "x");
  dir.write("f2/y", "y");
  const auto b = dir.write("b.txt", "123");
  std::filesystem::create_symlink(a, dir.path() / "link");
  const std::vector<std::string> dropped{uri(dir.path() / "f1"), uri(a),
                                         uri(dir.path() / "link"), uri(dir.path() / "gone"),
                                         "https://example.com/a", uri(dir.path() / "f2") + "/", uri(b)};
  const StagedUploads staged = stage_dropped_uploads(dropped, "/srv");
  EXPECT_EQ(staged.names, (std::vector<std::string>{"f1", "a.txt", "f2", "b.txt"}));
  ASSERT_EQ(staged.jobs.size(), 3U);
  const auto* files = std::get_if<jobs::UploadItems>(&staged.jobs[0]);
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->destination, "/srv");
  EXPECT_EQ(files->items, (std::vector<transport::LocalItem>{{a.string(), "a.txt", 5, false},
                                                             {b.string(), "b.txt", 3, false}}));
  const auto* f1 = std::get_if<jobs::UploadFolder>(&staged.jobs[1]);
  const auto* f2 = std::get_if<jobs::UploadFolder>(&staged.jobs[2]);
  ASSERT_TRUE(f1 && f2);
  EXPECT_EQ(f1->name, "f1");
  EXPECT_EQ(f2->name, "f2");
  EXPECT_EQ(f2->remote_parent, "/srv");
  EXPECT_FALSE(staged.total_size);

  const StagedUploads only_files = stage_dropped_uploads(std::vector<std::string>{uri(a), uri(b)}, "/srv");
  EXPECT_EQ(only_files.total_size, 8U);
}

// A name that is not UTF-8 is shown with U+FFFD; the path itself keeps its bytes.
TEST(DroppedUploadsTest, NamesThatAreNotUtf8ShowReplacementCharacters) {
  test_support::TempDir dir;
  const auto odd = dir.write("caf\xE9.txt", "z");
  const StagedUploads staged =
      stage_dropped_uploads(std::vector<std::string>{"file://" + dir.path().string() + "/caf%E9.txt"}, "/srv");
  ASSERT_EQ(staged.names.size(), 1U);
  EXPECT_EQ(staged.names[0], "caf\xEF\xBF\xBD.txt");
  EXPECT_EQ(std::get<jobs::UploadItems>(staged.jobs[0]).items[0].path, odd.string());
}

}  // namespace
}  // namespace vexa::app
