// Remote items dragged out of the window, fetched from a real OpenSSH server into the drag's
// staging folder when the drop target asks.
#include "transport/outgoing_drag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "base/runtime_thread.h"
#include "ssh_client/remote_entry.h"
#include "transport/testing/sftp_server.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;

// Runs whole drags against a server started for the test and compares the staging folder with what
// was put on the server. The fixture builds the server, a temporary root, the staging guard and
// the server description, and turns the callback of fetch into a plain return value. One test
// follows a folder and a file through a first and a repeated fetch to the removal of the staging
// folder; the other asks for a file the server does not have.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct DragFixture {
  test_support::SftpServer server;
  test_support::TempDir root;
  std::shared_ptr<const base::TempFolderGuard> guard = base::TempFolderGuard::create_in(root.path(), "vexa-out-").value();
  fs::path staging = guard->path();
  // Members are initialized in the order they are declared, so the server has to stand above this
  // one, and the guard above the staging path read from it.
  std::shared_ptr<TransferServer> info = [this] {
    auto s = std::make_shared<TransferServer>();
    s->label = "test";
    s->target = server.target();
    s->services = server.services();
    return s;
  }();

  RemoteEntry entry(const std::string& relative, RemoteEntryKind kind) const {
    return RemoteEntry{fs::path(relative).filename().string(), server.remote(relative), kind, std::nullopt, std::nullopt};
  }
  OutgoingFiles fetch(const std::shared_ptr<OutgoingDrag>& drag) {
    std::promise<OutgoingFiles> answer;
    // For an answer that is already stored the callback runs inside this call, so the promise may
    // hold its value before its future is taken.
    drag->fetch([&](const OutgoingFiles& files) { answer.set_value(files); });
    auto future = answer.get_future();
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }
  std::vector<std::string> partial_files() const {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(staging)) {
      if (e.path().extension() == ".part") found.push_back(e.path().string());
    }
    return found;
  }
};

TEST(OutgoingDrag, AFolderAndAFileArriveWholeOnceAsked) {
  DragFixture f;
  ASSERT_TRUE(f.server.running());
  fs::create_directories(f.server.files() / "A" / "B");
  std::ofstream(f.server.files() / "A" / "d.txt") << "dee";
  std::ofstream(f.server.files() / "A" / "B" / "c.txt") << "cee";
  std::ofstream(f.server.files() / "f.txt") << "eff";
  auto drag = OutgoingDrag::create(f.info, {f.entry("A", RemoteEntryKind::Folder), f.entry("f.txt", RemoteEntryKind::File)},
                                   f.guard, posix_local_files());
  EXPECT_TRUE(fs::is_empty(f.staging));  // nothing moves before the target asks

  const OutgoingFiles files = f.fetch(drag);
  ASSERT_TRUE(files.has_value()) << files.error();
  // Paths come back in the order dragged, and the files inside A are not listed on their own.
  EXPECT_EQ(*files, (std::vector<std::string>{(f.staging / "A").string(), (f.staging / "f.txt").string()}));
  EXPECT_EQ(read(f.staging / "A" / "d.txt"), "dee");
  EXPECT_EQ(read(f.staging / "A" / "B" / "c.txt"), "cee");
  EXPECT_EQ(read(f.staging / "f.txt"), "eff");
  EXPECT_TRUE(f.partial_files().empty());

  // Asked again (a second target, or the same one twice): the same files, nothing fetched anew.
  fs::remove(f.server.files() / "f.txt");
  EXPECT_EQ(f.fetch(drag), files);
  // The worker holds a reference to the drag, and its thread can still be ending after the answer
  // arrived. Without this wait the staging folder could outlive the resets below.
  EXPECT_TRUE(base::wait_for_runtime_threads(30s));

  // The folder goes with its last holder, what was fetched into it too.
  drag.reset();
  EXPECT_TRUE(fs::exists(f.staging)) << "the fixture still holds it";
  f.guard.reset();
  EXPECT_FALSE(fs::exists(f.staging));
}

TEST(OutgoingDrag, AFileGoneFromTheServerFailsWithoutAPartialFileLeft) {
  DragFixture f;
  ASSERT_TRUE(f.server.running());
  // The plan takes a dragged file as described without asking the server, so the failure comes
  // from the download itself, after a partial file was made.
  auto drag = OutgoingDrag::create(f.info, {f.entry("missing.txt", RemoteEntryKind::File)}, f.guard,
                                   posix_local_files());
  const OutgoingFiles files = f.fetch(drag);
  EXPECT_FALSE(files.has_value());
  EXPECT_FALSE(fs::exists(f.staging / "missing.txt"));
  EXPECT_TRUE(f.partial_files().empty());
  EXPECT_TRUE(base::wait_for_runtime_threads(30s));
}

}  // namespace
}  // namespace vexa::transport
