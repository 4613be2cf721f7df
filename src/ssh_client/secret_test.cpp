// Secrets: wiping leaves zeros where the text was; key files are read whole, within a limit.
#include "ssh_client/secret.h"
#include "ssh_client/secret_file.h"

#include <gtest/gtest.h>

#include "base/testing/temp_dir.h"

namespace vexa::ssh_client {
namespace {

TEST(SecretString, WipeZeroFillsTheBufferAndAMoveLeavesNothingBehind) {
  SecretString secret(std::string(100, 's'));
  const char* storage = secret.view().data();
  secret.wipe();
  // clear() keeps the buffer, so its bytes can still be looked at.
  for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(storage[i], '\0') << i;

  SecretString short_secret("pw");  // held inside the string object itself
  const char* inline_storage = short_secret.view().data();
  SecretString moved(std::move(short_secret));
  EXPECT_EQ(moved.view(), "pw");
  EXPECT_TRUE(short_secret.view().empty());
  EXPECT_NE(inline_storage, moved.view().data());
  EXPECT_EQ(inline_storage[0], '\0');
  EXPECT_EQ(inline_storage[1], '\0');
}

TEST(SecretString, KeyFilesAreReadWholeWithinTheLimitAndOnlyAsText) {
  vexa::test_support::TempDir dir;
  const auto key = dir.write("key", "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n");
  EXPECT_EQ(read_secret_file(key, 1024)->view(), "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n");
  EXPECT_FALSE(read_secret_file(key, 10));
  EXPECT_FALSE(read_secret_file(dir.write("binary", "\xff\xfe"), 1024));
  EXPECT_FALSE(read_secret_file(dir.path() / "missing", 1024));
  EXPECT_FALSE(read_secret_file(dir.path(), 1024));  // a folder
}

}  // namespace
}  // namespace vexa::ssh_client
