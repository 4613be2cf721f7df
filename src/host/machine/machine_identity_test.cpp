/*
 * Measures real files in temporary folders to check how folder_disk_use treats hard links,
 * symbolic links and a missing folder.
 */
#include "host/machine/machine_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing/temp_dir.h"

namespace vexa::host::machine {
namespace {

// A file named twice counts once; a link's target outside the folder not at all.
TEST(FolderDiskUse, CountsEachFileOnceAndFollowsNoLink) {
  test_support::TempDir outside;
  // At 4 MiB, following either symbolic link would break the 2 MiB limit below.
  const auto big = outside.write("big", std::string(4 << 20, 'x'));
  test_support::TempDir dir;
  const auto layer = dir.write("storage/layers/a/file", std::string(1 << 20, 'y'));
  const std::uint64_t alone = folder_disk_use(dir.path());
  EXPECT_GE(alone, 1u << 20);
  EXPECT_LT(alone, 2u << 20);
  // Counting the 1 MiB file under both names would reach 2 MiB and fail the last limit.
  std::filesystem::create_hard_link(layer, dir.path() / "storage" / "again");
  std::filesystem::create_symlink(big, dir.path() / "storage" / "elsewhere");
  std::filesystem::create_directory_symlink(outside.path(), dir.path() / "storage" / "folder");
  EXPECT_LT(folder_disk_use(dir.path()), 2u << 20);
  EXPECT_EQ(folder_disk_use(dir.path() / "missing"), 0u);
}

}  // namespace
}  // namespace vexa::host::machine
