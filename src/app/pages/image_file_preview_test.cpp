#include "app/pages/image_file_preview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing/temp_dir.h"

namespace vexa::app {
namespace {

// Stands in for the platform's decoder: counts what it is given and makes a 2 x 1 picture.
struct CountingDecoder {
  std::size_t calls = 0;
  std::size_t last_bytes = 0;
  bool fail = false;
  PictureDecoder decoder() {
    return [this](std::span<const std::uint8_t> bytes, std::uint32_t side) -> std::expected<terminal::RgbaImage, std::string> {
      ++calls;
      last_bytes = bytes.size();
      EXPECT_EQ(side, kPreviewSide);
      if (fail) return std::unexpected(std::string("not a picture"));
      return terminal::RgbaImage{std::vector<std::uint8_t>(8, 255), 0, 2, 1};
    };
  }
};

transport::LocalItem item(const std::filesystem::path& path, std::string name, std::uint64_t size) {
  return {path.string(), std::move(name), size, false};
}

// Only picture names are read (the case of the extension does not matter); the bytes, not the
// name, are what the decoder sees.
TEST(ImageFilePreviewTest, OnlyPictureNamesAreReadAndDecoded) {
  test_support::TempDir dir;
  const auto file = dir.write("f", "picture bytes");
  const struct {
    const char* name;
    bool read;
  } cases[] = {{"photo.JPG", true}, {"x.webp", true},        {".png", true},   {"a.jpeg", true},
               {"photo.jpe", false}, {"archive.png.zip", false}, {"png", false}, {"x.gif.", false}};
  for (const auto& c : cases) {
    CountingDecoder decode;
    const auto loaded = load_image_file(item(file, c.name, 13), decode.decoder());
    EXPECT_EQ(loaded.has_value(), c.read) << c.name;
    EXPECT_EQ(decode.calls, c.read ? 1U : 0U) << c.name;
    if (loaded) {
      EXPECT_EQ(decode.last_bytes, 13U);
      EXPECT_EQ(loaded->pixels->width, 2U);
      EXPECT_EQ(loaded->path_hash, preview_path_hash(file.string()));
    }
  }
}

// The recorded size above the limit is refused without reading; a file grown past the limit
// since it was recorded is refused from what is read, which stops one byte past the limit.
TEST(ImageFilePreviewTest, LargeFilesAreRefusedWhateverTheirRecordedSize) {
  test_support::TempDir dir;
  CountingDecoder decode;
  EXPECT_FALSE(load_image_file(item(dir.path() / "missing.png", "missing.png", kPreviewFileLimit + 1), decode.decoder()));
  const auto grown = dir.write("grown.png", "");
  std::filesystem::resize_file(grown, kPreviewFileLimit + 4096);
  EXPECT_FALSE(load_image_file(item(grown, "grown.png", 10), decode.decoder()));
  std::filesystem::resize_file(grown, kPreviewFileLimit);
  EXPECT_TRUE(load_image_file(item(grown, "grown.png", kPreviewFileLimit), decode.decoder())) << "exactly 32 MiB is taken";
  EXPECT_EQ(decode.calls, 1U);
  EXPECT_FALSE(load_image_file(item(dir.path() / "missing.png", "missing.png", 5), decode.decoder()));
  decode.fail = true;
  EXPECT_FALSE(load_image_file(item(grown, "grown.png", kPreviewFileLimit), decode.decoder()));
}

TEST(ImageFilePreviewTest, PathsThatNameOneFileHashAlike) {
  const std::uint64_t plain = preview_path_hash("/a/b.png");
  EXPECT_EQ(preview_path_hash("/a/./b.png"), plain);
  EXPECT_EQ(preview_path_hash("/a//b.png"), plain);
  EXPECT_NE(preview_path_hash("/a/c.png"), plain);
  EXPECT_NE(preview_path_hash("a/b.png"), plain);
  EXPECT_NE(preview_path_hash("/ab.png"), preview_path_hash("/a/b.png"));
}

}  // namespace
}  // namespace vexa::app
