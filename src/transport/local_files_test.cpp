// The local disk's side of transfers on a real temporary folder.
#include "transport/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/testing/temp_dir.h"
#include "base/text.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;
const std::string kTaken(base::text(base::TextId::NameAlreadyExists));

TEST(LocalFiles, ListingKeepsFoldersAndFilesAndLeavesLinksAndSpecialFilesOut) {
  test_support::TempDir dir;
  const fs::path root = dir.path();
  fs::create_directory(root / "sub");
  dir.write("ten.txt", "0123456789");
  fs::create_symlink(root / "ten.txt", root / "file-link");
  fs::create_directory_symlink(root / "sub", root / "folder-link");
  fs::create_symlink(root / "gone", root / "dangling");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

  auto listed = PosixLocalFiles{}.list_local_folder(root.string());
  ASSERT_TRUE(listed.has_value()) << listed.error();
  std::sort(listed->begin(), listed->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(listed->size(), 2U);
  EXPECT_EQ((*listed)[0].name, "sub");
  EXPECT_TRUE((*listed)[0].is_folder);
  EXPECT_EQ((*listed)[1].name, "ten.txt");
  EXPECT_EQ((*listed)[1].size, 10U);
  EXPECT_EQ((*listed)[1].path, (root / "ten.txt").string());

  EXPECT_FALSE(PosixLocalFiles{}.list_local_folder((root / "missing").string()).has_value());
}

TEST(LocalFiles, PartialFilesAreHiddenNumberedAndTakeTheirNameOnlyAsAsked) {
  test_support::TempDir dir;
  const std::string root = dir.path().string();
  const PosixLocalFiles files;
  auto first = files.create_partial_file(root);
  auto second = files.create_partial_file(root);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  const std::string prefix = root + "/.vexa-" + std::to_string(::getpid()) + "-";
  EXPECT_TRUE(first->starts_with(prefix) && first->ends_with(".part")) << *first;
  EXPECT_EQ(fs::file_size(*first), 0U);

  dir.write("taken", "old");
  fs::create_directory(dir.path() / "folder");
  // Without replace a taken name is refused and both files stay as they were.
  EXPECT_EQ(files.finish_partial_file(root, "taken", *first, false), std::unexpected(kTaken));
  EXPECT_TRUE(fs::exists(*first));
  EXPECT_EQ(fs::file_size(dir.path() / "taken"), 3U);
  // Replace swaps a file, never a folder.
  EXPECT_EQ(files.finish_partial_file(root, "folder", *first, true), std::unexpected(kTaken));
  EXPECT_TRUE(files.finish_partial_file(root, "taken", *first, true).has_value());
  EXPECT_EQ(fs::file_size(dir.path() / "taken"), 0U);
  EXPECT_FALSE(fs::exists(*first));
  EXPECT_TRUE(files.finish_partial_file(root, "new", *second, false).has_value());
  EXPECT_TRUE(fs::exists(dir.path() / "new"));
}

TEST(LocalFiles, FoldersAreMadeOnceAndNamesAreCheckedWithoutFollowingLinks) {
  test_support::TempDir dir;
  const PosixLocalFiles files;
  const std::string made = (dir.path() / "made").string();
  EXPECT_TRUE(files.ensure_local_folder(made, 0777).has_value());
  EXPECT_TRUE(files.ensure_local_folder(made, 0777).has_value());
  dir.write("file", "x");
  EXPECT_EQ(files.ensure_local_folder((dir.path() / "file").string(), 0777), std::unexpected(kTaken));

  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  const std::string root = dir.path().string();
  EXPECT_EQ(files.local_path_exists(root, "file"), true);
  EXPECT_EQ(files.local_path_exists(root, "dangling"), true);  // a download must not write through it
  EXPECT_EQ(files.local_path_exists(root, "missing"), false);
}

// A download that cannot write where it was sent says that it could not write, with the
// reason, whichever of its steps met the failure: the check for a name already there, or the
// partial file.
TEST(LocalFiles, ADownloadThatCannotWriteSaysSoWithTheReason) {
  test_support::TempDir dir;
  const PosixLocalFiles files;
  const std::string not_a_folder = dir.write("file", "x").string();
  const std::string not_written =
      "Couldn't write the temporary download file: Not a directory (os error 20)";
  const auto exists = files.local_path_exists(not_a_folder, "name");
  ASSERT_FALSE(exists.has_value());
  EXPECT_EQ(exists.error(), not_written);
  const auto partial = files.create_partial_file(not_a_folder);
  ASSERT_FALSE(partial.has_value());
  EXPECT_EQ(partial.error(), not_written);
}

}  // namespace
}  // namespace vexa::transport
