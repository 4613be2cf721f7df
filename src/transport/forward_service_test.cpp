// The forward operations over a real store file and the manager with scripted workers.
#include "transport/forward_service.h"

#include <gtest/gtest.h>

#include <deque>

#include "transport/server_catalog.h"
#include "base/testing/temp_dir.h"

namespace vexa::transport {
namespace {

using namespace forward_states;

SavedForward candidate(std::uint16_t port, std::uint64_t server = 1, bool on_launch = false) {
  return {0, server, ForwardKind::Local, port, ForwardDestination{"db", 5432}, "", on_launch};
}

// A catalog that refuses every removal, as the OpenSSH configuration one does.
class RefusingCatalog : public MissingServerCatalog {
 public:
  std::expected<void, std::string> remove_server(std::uint64_t id) override {
    asked = id;
    return std::unexpected("This server is no longer available.");
  }
  std::uint64_t asked = 0;
};

class ForwardServiceTest : public testing::Test {
 protected:
  ForwardServiceTest() {
    service_.manager().set_launcher([this](std::uint64_t, WorkerChannel channel) -> std::expected<void, std::string> {
      workers_.push_back(std::move(channel));
      return {};
    });
  }
  std::vector<ForwardCommand> drain() {
    std::vector<ForwardCommand> out;
    for (auto& w : workers_) {
      while (auto c = w.commands.try_receive()) out.push_back(std::move(*c));
    }
    return out;
  }
  SavedForward saved(std::uint64_t id) { return *service_.find_forward(id); }

  test_support::TempDir dir_;
  ForwardService service_{dir_.path() / "ssh-forwards.db", [] {}};
  std::deque<WorkerChannel> workers_;
};

TEST_F(ForwardServiceTest, SavingANewForwardDoesNotStartIt) {
  EXPECT_EQ(service_.save_forward(candidate(8080)), 1u);
  EXPECT_TRUE(workers_.empty());
  EXPECT_TRUE(std::holds_alternative<Off>(service_.forward_state(saved(1))));
}

TEST_F(ForwardServiceTest, EditsRestartRunningForwardsAndClearFailedOnes) {
  ASSERT_TRUE(service_.save_forward(candidate(8080)));
  // Forwards 2 and 3 run through a server without a worker.
  ASSERT_TRUE(service_.save_forward(candidate(8081, 2)));
  ASSERT_TRUE(service_.save_forward(candidate(8082, 2)));
  ASSERT_TRUE(service_.start_forward(1));
  service_.manager().set_forward_state(2, 2, Failed{"Port 8081 on this device is in use by another program."});
  (void)drain();

  SavedForward edit = saved(1);
  edit.port = 9090;
  edit.name = "  web ";
  ASSERT_EQ(service_.save_forward(edit), 1u);
  auto commands = drain();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(std::get<StopForward>(commands[0]).forward_id, 1u);
  const auto& start = std::get<StartForward>(commands[1]).request;
  EXPECT_TRUE(start.wait_previous);
  EXPECT_EQ(start.forward.port, 9090);
  EXPECT_EQ(start.forward.name, "web");  // the version as stored

  SavedForward failed = saved(2);
  failed.port = 7070;
  ASSERT_TRUE(service_.save_forward(failed));
  EXPECT_TRUE(std::holds_alternative<Off>(service_.forward_state(saved(2))));
  SavedForward off = saved(3);
  off.port = 7071;
  ASSERT_TRUE(service_.save_forward(off));
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(std::holds_alternative<Off>(service_.forward_state(saved(3))));
}

TEST_F(ForwardServiceTest, GoneForwardsAreReportedAndRemovalsStop) {
  const std::string gone = "This forward is no longer saved.";
  EXPECT_EQ(service_.start_forward(5), std::unexpected(gone));
  EXPECT_EQ(service_.stop_forward(5), std::unexpected(gone));
  SavedForward edit = candidate(80);
  edit.id = 5;
  EXPECT_EQ(service_.save_forward(edit), std::unexpected(gone));
  EXPECT_TRUE(service_.remove_forward(5));  // nothing to remove still succeeds

  ASSERT_TRUE(service_.save_forward(candidate(8080, 1)));
  ASSERT_TRUE(service_.save_forward(candidate(8081, 2)));
  ASSERT_TRUE(service_.save_forward(candidate(8082, 1)));
  ASSERT_TRUE(service_.start_forward(1));
  ASSERT_TRUE(service_.start_forward(3));
  EXPECT_EQ(service_.active_forward_count(), 2u);
  (void)drain();

  RefusingCatalog catalog;
  EXPECT_EQ(service_.remove_forwards(catalog, 1), std::unexpected("This server is no longer available."));
  EXPECT_EQ(catalog.asked, 1u);
  const auto stops = drain();
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(std::get<StopForward>(stops[0]).forward_id, 1u);
  EXPECT_EQ(std::get<StopForward>(stops[1]).forward_id, 3u);
  const auto left = service_.list_forwards();
  ASSERT_TRUE(left);
  ASSERT_EQ(left->size(), 1u);  // removed even though the catalog kept the server
  EXPECT_EQ((*left)[0].server_id, 2u);
}

TEST_F(ForwardServiceTest, LaunchStartsTheMarkedForwardsInFileOrder) {
  ASSERT_TRUE(service_.save_forward(candidate(8080, 1, true)));
  ASSERT_TRUE(service_.save_forward(candidate(8081, 1, false)));
  ASSERT_TRUE(service_.save_forward(candidate(8082, 1, true)));
  service_.start_saved_forwards();
  const auto commands = drain();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(std::get<StartForward>(commands[0]).request.forward.id, 1u);
  EXPECT_EQ(std::get<StartForward>(commands[1]).request.forward.id, 3u);
}

TEST_F(ForwardServiceTest, AnUnreadableFileStartsNothing) {
  dir_.write("ssh-forwards.db", "1\t1\tlocal\t80\tdb\t1\t\xFF\t1\n");
  service_.start_saved_forwards();
  EXPECT_TRUE(workers_.empty());
  EXPECT_FALSE(service_.list_forwards());
}

}  // namespace
}  // namespace vexa::transport
