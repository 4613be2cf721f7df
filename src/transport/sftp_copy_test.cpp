// File copies against a real OpenSSH server: round trips compared by checksum on both sides,
// cancels at every phase with nothing partial under the target's name, replacing (also when the
// replacement fails), files that change size, and what cannot be copied.
#include "ssh_client/sftp_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "ssh_client/session_io.h"
#include "ssh_client/upload_tag.h"
#include "ssh_client/testing/random_file.h"
#include "transport/testing/sftp_server.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;
using ssh_client::CancelToken;
using test_support::SftpServer;
using test_support::TempDir;

std::string sha256(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

void write_text(const fs::path& path, std::string_view content) { std::ofstream(path, std::ios::binary) << content; }

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Names in the folder that an upload leaves behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const auto name = e.path().filename().string();
    if (name.ends_with(".vexa-part") || name.ends_with(".vexa-old")) names.push_back(name);
  }
  return names;
}

// Uploads and downloads run through a session whose socket pair has a tiny send buffer, so that
// every write meets a full pair: a session that waited on its own pair would never finish.
class SftpCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ssh_client::set_pair_send_buffer(4096);
    ASSERT_TRUE(server.running()) << server.sshd().log();
    auto opened = server.open();
    ASSERT_TRUE(opened.has_value());
    session.emplace(std::move(*opened));
  }
  RemoteResult<void> upload(const fs::path& local, const std::string& remote, bool replace = false,
                            CancelToken cancel = {}, ssh_client::CopyProgress progress = {}) {
    return session->run_blocking(
        ssh_client::upload_local_file(session->link(), local.string(), remote, replace, cancel, progress));
  }
  RemoteResult<void> download(const std::string& remote, const fs::path& local, CancelToken cancel = {},
                              ssh_client::CopyProgress progress = {}) {
    return session->run_blocking(
        ssh_client::download_remote_file(session->link(), remote, local.string(), cancel, progress));
  }
  void TearDown() override { ssh_client::set_pair_send_buffer(0); }
  fs::path remote_dir() const { return server.files(); }

  SftpServer server;
  TempDir local;
  std::optional<RemoteFilesSession> session;
};

TEST_F(SftpCopyTest, RoundTripsKeepEveryByte) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20, std::size_t{64} << 20}) {
    SCOPED_TRACE(size);
    const auto source = local.path() / ("source-" + std::to_string(size));
    test_support::write_random_file(source, size, static_cast<unsigned>(size));
    const auto remote = (remote_dir() / ("copy-" + std::to_string(size))).string();
    std::vector<std::uint64_t> uploaded;
    auto up = upload(source, remote, false, {}, [&](std::uint64_t done) { uploaded.push_back(done); });
    if (!up) {
      const auto* m = up.error().get<ssh_client::remote_files_errors::Message>();
      ADD_FAILURE() << "code " << int(up.error().code()) << " " << (m ? m->text : "") << " after " << uploaded.size();
      return;
    }
    EXPECT_EQ(sha256(remote), sha256(source));
    ASSERT_FALSE(uploaded.empty());
    EXPECT_EQ(uploaded.front(), 0U);
    EXPECT_EQ(uploaded.back(), size);
    EXPECT_TRUE(std::is_sorted(uploaded.begin(), uploaded.end()));

    const auto back = local.path() / ("back-" + std::to_string(size));
    std::vector<std::uint64_t> downloaded;
    ASSERT_TRUE(download(remote, back, {}, [&](std::uint64_t done) { downloaded.push_back(done); }).has_value());
    EXPECT_EQ(sha256(back), sha256(source));
    EXPECT_EQ(downloaded.back(), size);
    EXPECT_TRUE(leftovers(remote_dir()).empty());
  }
}

TEST_F(SftpCopyTest, ProgressComesAfterEveryChunk) {
  const auto source = local.path() / "s";
  test_support::write_random_file(source, 200'000, 1);
  std::vector<std::uint64_t> done;
  ASSERT_TRUE(download((remote_dir() / "none").string(), local.path() / "x").error().code() == 107);
  ASSERT_TRUE(upload(source, (remote_dir() / "t").string(), false, {}, [&](std::uint64_t d) { done.push_back(d); })
                  .has_value());
  EXPECT_EQ(done, (std::vector<std::uint64_t>{0, 65'536, 131'072, 196'608, 200'000}));
  done.clear();
  ASSERT_TRUE(download((remote_dir() / "t").string(), local.path() / "back", {}, [&](std::uint64_t d) {
                done.push_back(d);
              }).has_value());
  EXPECT_EQ(done.front(), 0U);
  EXPECT_EQ(done.back(), 200'000U);
}

// A cancel at each point the copy checks: before it starts, and after each of the first chunks.
TEST_F(SftpCopyTest, ACancelAtAnyPhaseLeavesNothingUnderTheTargetsName) {
  const auto source = local.path() / "big";
  test_support::write_random_file(source, 1 << 20, 2);
  write_text(remote_dir() / "kept", "old content");
  for (int cancel_after = -1; cancel_after < 4; ++cancel_after) {
    SCOPED_TRACE(cancel_after);
    for (const bool replace : {false, true}) {
      CancelToken cancel;
      int chunks = -1;
      auto progress = [&](std::uint64_t) {
        if (++chunks == cancel_after) cancel.cancel();
      };
      if (cancel_after < 0) cancel.cancel();
      const std::string target = replace ? "kept" : "fresh";
      auto outcome = upload(source, (remote_dir() / target).string(), replace, cancel, progress);
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error().code(), 89);
      EXPECT_TRUE(leftovers(remote_dir()).empty());
      EXPECT_FALSE(fs::exists(remote_dir() / "fresh"));
      EXPECT_EQ(read_text(remote_dir() / "kept"), "old content");
    }
    // A download writes only where the caller said (its partial file); a cancel leaves it to it.
    CancelToken cancel;
    int chunks = -1;
    if (cancel_after < 0) cancel.cancel();
    auto outcome = download((remote_dir() / "kept").string(), local.path() / "partial", cancel, [&](std::uint64_t) {
      if (++chunks == cancel_after) cancel.cancel();
    });
    if (cancel_after <= 0) {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error().code(), 89);
    }
  }
}

TEST_F(SftpCopyTest, ReplacingKeepsTheOldFileUntilTheNewOneIsInPlace) {
  const auto source = local.path() / "new";
  write_text(source, "new content");
  write_text(remote_dir() / "a.txt", "old");
  // Without replace the server refuses to rename over it, and nothing changes.
  auto refused = upload(source, (remote_dir() / "a.txt").string(), false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(read_text(remote_dir() / "a.txt"), "old");
  EXPECT_TRUE(leftovers(remote_dir()).empty());

  ASSERT_TRUE(upload(source, (remote_dir() / "a.txt").string(), true).has_value());
  EXPECT_EQ(read_text(remote_dir() / "a.txt"), "new content");
  EXPECT_TRUE(leftovers(remote_dir()).empty());

  // A link at the destination is what is replaced; its target stays.
  write_text(remote_dir() / "target", "target");
  fs::create_symlink(remote_dir() / "target", remote_dir() / "link");
  ASSERT_TRUE(upload(source, (remote_dir() / "link").string(), true).has_value());
  EXPECT_FALSE(fs::is_symlink(remote_dir() / "link"));
  EXPECT_EQ(read_text(remote_dir() / "target"), "target");

  // A folder is not replaced by a file, and stays with what is in it.
  fs::create_directory(remote_dir() / "folder");
  write_text(remote_dir() / "folder/inside", "i");
  auto onto_folder = upload(source, (remote_dir() / "folder").string(), true);
  ASSERT_FALSE(onto_folder.has_value());
  EXPECT_EQ(read_text(remote_dir() / "folder/inside"), "i");
  EXPECT_TRUE(leftovers(remote_dir()).empty());

  // Replace with nothing there renames without looking further.
  ASSERT_TRUE(upload(source, (remote_dir() / "b.txt").string(), true).has_value());
  EXPECT_EQ(read_text(remote_dir() / "b.txt"), "new content");
}

TEST_F(SftpCopyTest, TheRootFolderAndEmptyFiles) {
  // An empty file is created, found empty and renamed into place.
  const auto empty = local.path() / "empty";
  write_text(empty, "");
  ASSERT_TRUE(upload(empty, (remote_dir() / "e").string()).has_value());
  EXPECT_EQ(fs::file_size(remote_dir() / "e"), 0U);
  for (const std::string& bad : std::vector<std::string>{"no-slash", (remote_dir() / "..").string(), (remote_dir() / "a\nb").string()}) {
    auto refused = upload(empty, bad);
    ASSERT_FALSE(refused.has_value()) << bad;
    EXPECT_TRUE(refused.error().code() == 95 || refused.error().code() == 94) << bad;
  }
}

TEST_F(SftpCopyTest, WhatCannotBeCopied) {
  fs::create_directory(remote_dir() / "folder");
  fs::create_directory_symlink(remote_dir() / "folder", remote_dir() / "to-folder");
  ASSERT_EQ(::mkfifo((remote_dir() / "pipe").c_str(), 0644), 0);
  write_text(remote_dir() / "file", "abc");
  fs::create_symlink(remote_dir() / "file", remote_dir() / "to-file");
  for (const std::string name : {"folder", "to-folder", "pipe"}) {
    auto refused = download((remote_dir() / name).string(), local.path() / name);
    ASSERT_FALSE(refused.has_value()) << name;
    EXPECT_EQ(refused.error().code(), 93) << name;
    EXPECT_FALSE(fs::exists(local.path() / name)) << name;
  }
  // A link to a file is followed.
  ASSERT_TRUE(download((remote_dir() / "to-file").string(), local.path() / "via-link").has_value());
  EXPECT_EQ(read_text(local.path() / "via-link"), "abc");

  // A local file that cannot be read, or a place that cannot be written.
  auto unreadable = upload(local.path() / "missing", (remote_dir() / "x").string());
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().get<ssh_client::remote_files_errors::LocalRead>()->text,
            "No such file or directory (os error 2)");
  auto unwritable = download((remote_dir() / "file").string(), local.path() / "no/such/folder");
  ASSERT_FALSE(unwritable.has_value());
  EXPECT_EQ(unwritable.error().code(), 99);
}

// A local file that grows while it is sent fails, and leaves neither a temporary file nor a
// changed destination.
TEST_F(SftpCopyTest, AFileThatChangesSizeIsNotSaved) {
  const auto source = local.path() / "growing";
  test_support::write_random_file(source, 1 << 20, 3);
  write_text(remote_dir() / "dest", "old");
  bool grown = false;
  auto outcome = upload(source, (remote_dir() / "dest").string(), true, {}, [&](std::uint64_t done) {
    if (done > 0 && !grown) {
      std::ofstream(source, std::ios::binary | std::ios::app) << "more";
      grown = true;
    }
  });
  // The bytes appended are read too, so the size no longer matches the one taken at the start.
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code(), 91);
  EXPECT_EQ(read_text(remote_dir() / "dest"), "old");
  EXPECT_TRUE(leftovers(remote_dir()).empty());

  // A remote file cut short while it is downloaded (longer than the reads kept in flight, so the
  // cut is seen).
  test_support::write_random_file(remote_dir() / "shrinking", 32 << 20, 4);
  bool cut = false;
  auto shrunk = download((remote_dir() / "shrinking").string(), local.path() / "short", {}, [&](std::uint64_t done) {
    if (done > 0 && !cut) {
      fs::resize_file(remote_dir() / "shrinking", 70'000);
      cut = true;
    }
  });
  ASSERT_FALSE(shrunk.has_value());
  EXPECT_EQ(shrunk.error().code(), 91);
}

TEST_F(SftpCopyTest, TwoUploadsToOneNameNeverShareATemporaryFile) {
  // A second session uploads to the same name while the first is between chunks.
  auto other = server.open();
  ASSERT_TRUE(other.has_value());
  const auto first = local.path() / "first";
  const auto second = local.path() / "second";
  test_support::write_random_file(first, 1 << 20, 5);
  test_support::write_random_file(second, 1 << 20, 6);
  const auto dest = (remote_dir() / "same").string();
  bool interleaved = false;
  auto outcome = upload(first, dest, true, {}, [&](std::uint64_t done) {
    if (done > 0 && !interleaved) {
      interleaved = true;
      auto inner = other->run_blocking(
          ssh_client::upload_local_file(other->link(), second.string(), dest, true, CancelToken{}, {}));
      EXPECT_TRUE(inner.has_value());
      EXPECT_EQ(sha256(dest), sha256(second));
    }
  });
  ASSERT_TRUE(outcome.has_value());
  // The last to finish is whole; nothing mixed.
  EXPECT_EQ(sha256(dest), sha256(first));
  EXPECT_TRUE(leftovers(remote_dir()).empty());
}

TEST_F(SftpCopyTest, ALostConnectionEndsTheCopy) {
  const auto source = local.path() / "big";
  test_support::write_random_file(source, 8 << 20, 7);
  // The server's process for this connection goes away mid-upload.
  bool killed = false;
  auto outcome = upload(source, (remote_dir() / "lost").string(), false, {}, [&](std::uint64_t done) {
    if (done > 0 && !killed) {
      killed = true;
      server.kill_connections();
    }
  });
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code(), 104);
  EXPECT_FALSE(fs::exists(remote_dir() / "lost"));
}

TEST_F(SftpCopyTest, FilesOpenedAfterALostConnectionOutliveTheSession) {
  const auto source = local.path() / "big";
  test_support::write_random_file(source, 8 << 20, 9);
  bool killed = false;
  auto outcome =
      upload(source, (remote_dir() / "lost").string(), false, {}, [&](std::uint64_t done) {
        if (done > 0 && !killed) {
          killed = true;
          server.kill_connections();
        }
      });
  ASSERT_FALSE(outcome.has_value());
  // libssh closed its descriptor when it saw the connection end: its number is free for the
  // next files opened, which the session's end must leave alone.
  std::vector<int> files;
  for (int i = 0; i < 16; ++i) files.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  session.reset();
  for (const int fd : files) {
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " was closed";
    ::close(fd);
  }
}

TEST_F(SftpCopyTest, TheNextUploadRemovesOnlyTemporaryFilesWhoseWriterIsGone) {
  const auto source = local.path() / "big";
  test_support::write_random_file(source, 8 << 20, 8);
  bool killed = false;
  auto lost = upload(source, (remote_dir() / "lost").string(), false, {}, [&](std::uint64_t done) {
    if (done > 0 && !killed) {
      killed = true;
      server.kill_connections();
    }
  });
  ASSERT_FALSE(lost.has_value());
  ASSERT_EQ(leftovers(remote_dir()).size(), 1u);
  // Another machine's upload, one of a live process here, and a name that is not a tag stay.
  auto foreign = ssh_client::new_upload_tag();
  foreign.machine ^= 1;
  auto live = ssh_client::new_upload_tag();
  live.pid = static_cast<std::uint32_t>(::getppid());
  const std::vector<std::string> kept = {".a." + ssh_client::format_upload_tag(foreign) + ".vexa-part",
                                         ".b." + ssh_client::format_upload_tag(live) + ".vexa-part",
                                         ".c.not-a-tag.vexa-part"};
  for (const auto& name : kept) write_text(remote_dir() / name, "x");

  auto reopened = server.open();
  ASSERT_TRUE(reopened.has_value());
  session.emplace(std::move(*reopened));
  const auto small = local.path() / "small";
  write_text(small, "fresh");
  ASSERT_TRUE(upload(small, (remote_dir() / "next").string()).has_value());
  auto left = leftovers(remote_dir());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, kept);
}

}  // namespace
}  // namespace vexa::transport
