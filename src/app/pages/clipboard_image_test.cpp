// Clipboard images: their display names, and files that never reuse or follow what is there.
#include "app/pages/clipboard_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

namespace fs = std::filesystem;

TEST(ClipboardImage, NamesComeFromTheHintOrTheTime) {
  base::LocalDateTime at{true, 2024, 5, 1, 14, 3, 9, 120};
  EXPECT_EQ(clipboard_image_name("C:\\pics\\photo.final.jpg", at), "photo.final.png");
  EXPECT_EQ(clipboard_image_name(".config", std::nullopt), "config.png");
  EXPECT_EQ(clipboard_image_name("...", std::nullopt), "clipboard.png");
  EXPECT_EQ(clipboard_image_name("/tmp/a<b>|c.png", std::nullopt), "a_b__c.png");
  EXPECT_EQ(clipboard_image_name(std::nullopt, at), "clipboard-2024-05-01-14-03-09+0200.png");
}

TEST(ClipboardImage, FilesArePrivateNewAndNeverWrittenThroughALink) {
  test_support::TempDir dir;
  const test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", "relative/not/used");
  const auto folder = private_image_folder(dir.path() / "data");
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, dir.path() / "data" / "clipboard");
  struct stat info{};
  ASSERT_EQ(::stat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);

  // A name taken (here by a link to a file elsewhere) is passed over, and the file there kept.
  const fs::path victim = dir.write("victim", "keep");
  fs::create_symlink(victim, *folder / "clipboard-7.png");
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
  const auto item = clipboard_image_file(png, "shot.png", *folder, 7);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->path, (*folder / "clipboard-8.png").string());
  EXPECT_EQ(item->size, 4U);
  EXPECT_TRUE(item->temporary);
  EXPECT_EQ(fs::file_size(victim), 4U);  // "keep", untouched
  ASSERT_EQ(::stat(item->path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);

  // A runtime folder whose "vexa" is a link is refused for the private fallback.
  fs::create_directory(dir.path() / "elsewhere");
  runtime.set(dir.path().c_str());
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "vexa");
  EXPECT_EQ(private_image_folder(dir.path() / "data"), dir.path() / "data" / "clipboard");
}

}  // namespace
}  // namespace vexa::app
