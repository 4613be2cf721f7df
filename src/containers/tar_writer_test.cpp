// The build context's tar, read back by GNU tar: long paths and link targets through extended
// headers, links kept as links, sizes held to the header, and a sink that stops.
#include "containers/tar_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "base/testing/commands.h"
#include "base/testing/temp_dir.h"
#include "containers/build_context.h"

namespace vexa::containers {
namespace {

using test_support::TempDir;

struct TarFile {
  std::ofstream out;
  TarSink sink() {
    return [this](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      return true;
    };
  }
};

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GNU tar's word on the archive: "done" alone when it took it without a complaint.
std::string extract(const std::filesystem::path& tar, const std::filesystem::path& into) {
  std::filesystem::create_directories(into);
  return test_support::run_command("tar -xf '" + tar.string() + "' -C '" + into.string() + "' 2>&1 && echo done");
}

TEST(TarWriterTest, TheBuildContextComesBackWhole) {
  TempDir dir;
  const auto context = dir.path() / "context";
  dir.write("context/Dockerfile", "FROM scratch\n");
  dir.write("context/files/a", "from the context\n");
  dir.write("context/files/block", std::string(512, 'b'));
  dir.write("context/files/empty", "");
  // Paths whose extended records end on either side of a digit boundary, and past ustar's 100.
  std::string deep = "files";
  for (const std::size_t length : {99u, 100u, 101u, 150u, 260u}) {
    const std::string name = std::string(length - deep.size() - 1, 'n');
    dir.write("context/" + deep + "/" + name, std::to_string(length));
  }
  for (int i = 0; i < 12; ++i) deep += "/folder-" + std::to_string(i);
  dir.write("context/" + deep + "/far", "far down\n");
  std::filesystem::create_symlink("/etc/passwd", context / "files" / "outside");
  const std::string long_target = "../" + std::string(120, 't');
  std::filesystem::create_symlink(long_target, context / "files" / "long-link");
  ::chmod((context / "files" / "a").c_str(), 0750);

  const auto tar_path = dir.path() / "context.tar";
  {
    TarFile tar{std::ofstream(tar_path, std::ios::binary)};
    const auto written = write_build_context(context, "Dockerfile", tar.sink());
    ASSERT_TRUE(written);
  }
  EXPECT_EQ(std::filesystem::file_size(tar_path) % 512, 0u);
  const auto out = dir.path() / "out";
  ASSERT_EQ(extract(tar_path, out), "done\n");
  // The same tree: contents, links as links, modes.
  EXPECT_EQ(test_support::run("diff -r --no-dereference '" + context.string() + "' '" + out.string() + "'"), 0);
  EXPECT_EQ(std::filesystem::read_symlink(out / "files" / "outside"), "/etc/passwd");
  EXPECT_EQ(std::filesystem::read_symlink(out / "files" / "long-link"), long_target);
  EXPECT_EQ(read_all(out / deep / "far"), "far down\n");
  struct stat info {};
  ASSERT_EQ(::stat((out / "files" / "a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  // Owned by root whoever wrote it, folders with their slash.
  const std::string listing = test_support::run_command("tar --numeric-owner -tvf '" + tar_path.string() + "'");
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.find(" 0/0 "), std::string::npos) << line;
  EXPECT_NE(listing.find(" files/\n"), std::string::npos) << listing;
}

TEST(TarWriterTest, AFileKeepsTheSizeItsHeaderGives) {
  TempDir dir;
  const auto tar_path = dir.path() / "sizes.tar";
  {
    TarFile file{std::ofstream(tar_path, std::ios::binary)};
    const TarSink sink = file.sink();
    TarWriter tar(sink);
    // Shrank after it was looked at: zeros make up the rest. Grew: the rest is left out.
    ASSERT_TRUE(tar.begin_entry({"shrank", TarEntry::Kind::File, 0644, 10, 1'700'000'000, {}}));
    ASSERT_TRUE(tar.data("four") && tar.end_entry());
    ASSERT_TRUE(tar.begin_entry({"grew", TarEntry::Kind::File, 0644, 3, 1'700'000'000, {}}));
    ASSERT_TRUE(tar.data("abcdef") && tar.end_entry());
    // A time before the epoch goes in an extended header.
    ASSERT_TRUE(tar.begin_entry({"old", TarEntry::Kind::File, 0644, 1, -86'400, {}}));
    ASSERT_TRUE(tar.data("o") && tar.end_entry() && tar.finish());
  }
  const auto out = dir.path() / "out";
  // Taken, though GNU tar finds the time implausible and says so.
  const std::string said = extract(tar_path, out);
  ASSERT_TRUE(said.ends_with("done\n")) << said;
  EXPECT_EQ(said.find("unknown"), std::string::npos) << said;
  EXPECT_EQ(read_all(out / "shrank"), std::string("four") + std::string(6, '\0'));
  EXPECT_EQ(read_all(out / "grew"), "abc");
  struct stat info {};
  ASSERT_EQ(::stat((out / "old").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, -86'400);
}

TEST(TarWriterTest, NothingIsWrittenOnceTheSinkStops) {
  TempDir dir;
  dir.write("context/Dockerfile", "FROM scratch\n");
  dir.write("context/big", std::string(200'000, 'x'));
  int pieces = 0;
  const auto written = write_build_context(dir.path() / "context", "Dockerfile", [&](std::string_view) {
    return ++pieces < 3;
  });
  ASSERT_FALSE(written);
  ASSERT_TRUE(std::holds_alternative<engine_errors::ServiceCall>(written.error().value)) << describe(written.error());
  EXPECT_EQ(std::get<engine_errors::ServiceCall>(written.error().value).os_error, EPIPE);
  EXPECT_EQ(pieces, 3);
}

}  // namespace
}  // namespace vexa::containers
