/*
 * Drives the guard against real folders under a scratch root, with the environment variables
 * pointed there for the tests that go through temp_folder_root. Each guard lives in an inner
 * block, so that its destructor has run by the time the checks after the block look at the disk.
 */
#include "base/temp_folder_guard.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace vexa::base {
namespace {

namespace fs = std::filesystem;


TEST(TempFolderGuardTest, MakesAFreshPrivateFolderBesideNamesOthersPlanted) {
  test_support::TempDir root;
  const test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", root.path().c_str());
  // What another user could plant at the names a counter would give.
  const fs::path victim = root.write("victim/keep.txt", "mine");
  const std::string pid = std::to_string(::getpid());
  // One planted name is a link to a folder and the other a folder with a file, so both following
  // and reusing a name would show below.
  fs::create_directory_symlink(victim.parent_path(), root.path() / ("vexa-out-" + pid + "-0"));
  fs::create_directory(root.path() / ("vexa-out-" + pid + "-1"));
  std::ofstream(root.path() / ("vexa-out-" + pid + "-1") / "theirs.txt") << "theirs";

  // Declared outside the block, since the path is still needed once the guard is gone.
  fs::path made;
  {
    auto guard = TempFolderGuard::create("vexa-out-");
    ASSERT_TRUE(guard.has_value()) << guard.error().text;
    made = (*guard)->path();
    EXPECT_EQ(made.parent_path(), root.path());
    struct stat info {};
    ASSERT_EQ(::lstat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ofstream(made / "a.txt") << "a";
    fs::create_directories(made / "sub" / "deeper");
    std::ofstream(made / "sub" / "deeper" / "b.txt") << "b";
    // Links inside lead out: removal takes the links, not what they name.
    fs::create_directory_symlink(victim.parent_path(), made / "sub" / "out");
    fs::create_symlink(victim, made / "file-link");
  }
  // symlink_status does not follow links, so even a dangling link left at the path would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
  EXPECT_TRUE(fs::is_symlink(root.path() / ("vexa-out-" + pid + "-0")));
  EXPECT_TRUE(fs::exists(root.path() / ("vexa-out-" + pid + "-1") / "theirs.txt"));
  // The victim was reachable through both links inside the folder; its content shows that neither
  // was followed.
  std::ifstream kept(victim);
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "mine");
}

TEST(TempFolderGuardTest, LeavesAloneWhatWasPutInItsPlace) {
  test_support::TempDir root;
  fs::path made;
  {
    auto guard = TempFolderGuard::create_in(root.path(), "drag-");
    ASSERT_TRUE(guard.has_value());
    made = (*guard)->path();
    auto holder = *guard;  // a second holder keeps the folder after the first lets go
    // Empties the pointer inside `guard`, leaving `holder` as the sole owner.
    guard->reset();
    EXPECT_TRUE(fs::is_directory(made));
    // A rename keeps the inode, so the link made next leads to the very folder the guard recorded.
    // Device and inode would match if it were followed; it is O_NOFOLLOW that makes the destructor
    // give up.
    fs::rename(made, root.path() / "moved");
    fs::create_directory_symlink(root.path() / "moved", made);
  }
  EXPECT_TRUE(fs::is_symlink(made));
  EXPECT_TRUE(fs::is_directory(root.path() / "moved"));
}

TEST(TempFolderGuardTest, FallsBackToTmpdirAndReportsAFolderItCannotMake) {
  test_support::TempDir root;
  // A relative value is passed over, which lets TMPDIR decide.
  const test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", "relative/path");
  const test_support::ScopedEnv tmpdir("TMPDIR", root.path().c_str());
  EXPECT_EQ(temp_folder_root(), root.path());
  // create_in does not make its parent, so mkdtemp fails with ENOENT.
  tmpdir.set((root.path() / "missing").c_str());
  const auto refused = TempFolderGuard::create("x-");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vexa::base
