// The saved-forward store against real files: numbering, checks, clashes, damaged lines, failed
// reads and writes, and the memory-only store.
#include "transport/forward_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ssh_client/poison_mutex.h"
#include "base/testing/temp_dir.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;

SavedForward local(std::uint16_t port, std::uint64_t server = 7, std::string host = "db") {
  return {0, server, ForwardKind::Local, port, ForwardDestination{std::move(host), 5432}, "", false};
}

class ForwardStoreTest : public testing::Test {
 protected:
  std::string file_text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write_file(std::string_view text) const { dir_.write("ssh-forwards.db", text); }

  test_support::TempDir dir_;
  fs::path path_ = dir_.path() / "ssh-forwards.db";
  ForwardStore store_{path_};
};

TEST_F(ForwardStoreTest, MissingFileIsEmptyAndTheFirstForwardGetsIdOne) {
  EXPECT_EQ(store_.list_forwards(), std::vector<SavedForward>{});
  EXPECT_EQ(store_.validate_and_store_forward(local(8080)), 1u);
  EXPECT_EQ(file_text(), "1\t7\tlocal\t8080\tdb\t5432\t\t0\n");
}

TEST_F(ForwardStoreTest, NewIdsAreOneMoreThanTheLargest) {
  write_file("5\t7\tlocal\t1000\tdb\t1\t\t0\n2\t7\tlocal\t1001\tdb\t1\t\t0\n");
  EXPECT_EQ(store_.validate_and_store_forward(local(1002)), 6u);
  ASSERT_TRUE(store_.remove_by_id(6));
  EXPECT_EQ(store_.validate_and_store_forward(local(1003)), 6u);
  const auto ids = store_.list_forwards();
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 3u);
  EXPECT_EQ((*ids)[0].id, 5u);
  EXPECT_EQ((*ids)[2].port, 1003);
}

TEST_F(ForwardStoreTest, DamagedLinesAreSkippedAndDropAtTheNextWrite) {
  write_file(
      "1\t7\tlocal\t1000\tdb\t1\t\t0\r\n"
      "garbage\n"
      "2\t7\tLOCAL\t1001\tdb\t1\t\t0\n"
      "3\t7\tproxy\t1080\tx\ty\ts%C3%A9\t1\r");
  const auto content = parse_forward_file(
      "1\t7\tlocal\t1000\tdb\t1\t\t0\r\ngarbage\n2\t7\tLOCAL\t1001\tdb\t1\t\t0\n3\t7\tproxy\t1080\tx\ty\ts%C3%A9\t1\r");
  EXPECT_EQ(content.skipped,
            (std::vector<SkippedForwardLine>{{2, ForwardLineFault::FieldCount}, {3, ForwardLineFault::Kind}}));

  const auto listed = store_.list_forwards();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[1].name, "s\xC3\xA9");
  EXPECT_TRUE((*listed)[1].start_on_launch);

  ASSERT_TRUE(store_.remove_by_id(99));  // matches nothing, still rewrites
  EXPECT_EQ(file_text(), "1\t7\tlocal\t1000\tdb\t1\t\t0\n3\t7\tproxy\t1080\t\t\ts%C3%A9\t1\n");
}

TEST_F(ForwardStoreTest, PortClashes) {
  ASSERT_TRUE(store_.validate_and_store_forward(local(8080, 1)));
  SavedForward remote{0, 1, ForwardKind::Remote, 9000, ForwardDestination{"localhost", 3000}, "", false};
  ASSERT_TRUE(store_.validate_and_store_forward(remote));

  struct Case {
    SavedForward candidate;
    std::optional<std::string> error;
  };
  SavedForward proxy_8080{0, 2, ForwardKind::Proxy, 8080, std::nullopt, "", false};
  SavedForward remote_8080{0, 2, ForwardKind::Remote, 8080, ForwardDestination{"x", 1}, "", false};
  SavedForward remote_9000_same{0, 1, ForwardKind::Remote, 9000, ForwardDestination{"x", 1}, "", false};
  SavedForward remote_9000_other{0, 2, ForwardKind::Remote, 9000, ForwardDestination{"x", 1}, "", false};
  SavedForward local_9000{0, 1, ForwardKind::Local, 9000, ForwardDestination{"x", 1}, "", false};
  SavedForward edit_itself = local(8080, 1, "other");
  edit_itself.id = 1;
  const std::vector<Case> cases = {
      {proxy_8080, "Another forward already uses port 8080 on this device."},
      {remote_8080, std::nullopt},
      {remote_9000_same, "Another forward to this server already uses port 9000 on it."},
      {remote_9000_other, std::nullopt},
      {local_9000, std::nullopt},
      {edit_itself, std::nullopt},
  };
  const std::string before = file_text();
  for (const auto& c : cases) {
    ForwardStore scratch{std::nullopt};
    // Judge each case against the two saved forwards only.
    ASSERT_TRUE(scratch.validate_and_store_forward(local(8080, 1)));
    ASSERT_TRUE(scratch.validate_and_store_forward(remote));
    const auto stored = scratch.validate_and_store_forward(c.candidate);
    if (c.error) {
      EXPECT_EQ(stored, std::unexpected(*c.error));
    } else {
      EXPECT_TRUE(stored) << stored.error();
    }
  }
  EXPECT_EQ(store_.validate_and_store_forward(proxy_8080),
            std::unexpected("Another forward already uses port 8080 on this device."));
  EXPECT_EQ(file_text(), before);  // a refused candidate leaves the file as it was
}

TEST_F(ForwardStoreTest, CandidatesAreCheckedAndCleaned) {
  SavedForward no_port = local(0);
  EXPECT_EQ(store_.validate_and_store_forward(no_port), std::unexpected("The port can't be 0."));
  SavedForward no_destination = local(80);
  no_destination.destination.reset();
  EXPECT_EQ(store_.validate_and_store_forward(no_destination),
            std::unexpected("Enter where it goes, as host:port."));
  EXPECT_EQ(store_.validate_and_store_forward(local(80, 7, "a b")),
            std::unexpected("Write where it goes as host:port, such as localhost:5432."));
  SavedForward edited = local(80);
  edited.id = 42;
  EXPECT_EQ(store_.validate_and_store_forward(edited), std::unexpected("This forward is no longer saved."));
  EXPECT_FALSE(fs::exists(path_));

  SavedForward named = local(80, 7, "  db  ");
  named.name = "  web\a ";
  ASSERT_TRUE(store_.validate_and_store_forward(named));
  SavedForward proxy{0, 7, ForwardKind::Proxy, 1080, ForwardDestination{"dropped", 1}, "   ", false};
  ASSERT_TRUE(store_.validate_and_store_forward(proxy));
  EXPECT_EQ(file_text(), "1\t7\tlocal\t80\tdb\t5432\tweb\t0\n2\t7\tproxy\t1080\t\t\t\t0\n");
}

TEST_F(ForwardStoreTest, EditsReplaceTheFirstOfDuplicateIdsInPlace) {
  write_file("4\t7\tlocal\t1000\tdb\t1\t\t0\n4\t7\tlocal\t1001\tdb\t1\t\t0\n5\t7\tlocal\t1002\tdb\t1\t\t0\n");
  SavedForward edit = local(2000);
  edit.id = 4;
  ASSERT_EQ(store_.validate_and_store_forward(edit), 4u);
  EXPECT_EQ(file_text(),
            "4\t7\tlocal\t2000\tdb\t5432\t\t0\n4\t7\tlocal\t1001\tdb\t1\t\t0\n5\t7\tlocal\t1002\tdb\t1\t\t0\n");
  const auto removed = store_.remove_by_id(4);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->size(), 2u);
  EXPECT_EQ(file_text(), "5\t7\tlocal\t1002\tdb\t1\t\t0\n");
}

TEST_F(ForwardStoreTest, RemoveByServerKeepsTheOthers) {
  ASSERT_TRUE(store_.validate_and_store_forward(local(1000, 1)));
  ASSERT_TRUE(store_.validate_and_store_forward(local(1001, 2)));
  ASSERT_TRUE(store_.validate_and_store_forward(local(1002, 1)));
  const auto removed = store_.remove_by_server(1);
  ASSERT_TRUE(removed);
  ASSERT_EQ(removed->size(), 2u);
  EXPECT_EQ((*removed)[0].port, 1000);
  EXPECT_EQ((*removed)[1].port, 1002);
  EXPECT_EQ(file_text(), "2\t2\tlocal\t1001\tdb\t5432\t\t0\n");
}

TEST_F(ForwardStoreTest, UnreadableOrBrokenFilesFailWithoutWriting) {
  write_file("1\t7\tlocal\t1000\tdb\t1\t\tnot\xFFutf8\t0\n");
  const auto listed = store_.list_forwards();
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().starts_with("failed to load SSH forwards: ")) << listed.error();
  EXPECT_FALSE(store_.validate_and_store_forward(local(80)));
  EXPECT_FALSE(store_.remove_by_server(7));
  EXPECT_EQ(file_text(), "1\t7\tlocal\t1000\tdb\t1\t\tnot\xFFutf8\t0\n");

  ForwardStore folder(dir_.path());  // a folder where the file should be
  const auto read = folder.list_forwards();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "failed to load SSH forwards: Is a directory (os error 21)");
}

TEST(ForwardStoreWriteTest, AFailedWriteIsReported) {
  // Readable as missing, but nothing can be created beside it (even as root).
  ForwardStore store(fs::path("/proc/self/ssh-forwards.db"));
  EXPECT_EQ(store.list_forwards(), std::vector<SavedForward>{});
  const auto stored = store.validate_and_store_forward(local(80));
  ASSERT_FALSE(stored);
  EXPECT_TRUE(stored.error().starts_with("failed to save SSH forwards: ")) << stored.error();
}

TEST(ForwardStoreMemoryTest, WithoutAFileTheListLivesInMemory) {
  ForwardStore store{std::nullopt};
  ASSERT_EQ(store.validate_and_store_forward(local(80)), 1u);
  ASSERT_EQ(store.validate_and_store_forward(local(81)), 2u);
  ASSERT_TRUE(store.remove_by_id(1));
  const auto listed = store.list_forwards();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].id, 2u);
}

TEST(PoisonMutexTest, AnExceptionLeavingTheLockPoisonsIt) {
  ssh_client::PoisonMutex mutex;
  EXPECT_TRUE(mutex.lock());
  try {
    auto guard = mutex.lock();
    throw std::runtime_error("half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.lock());
}

}  // namespace
}  // namespace vexa::transport
