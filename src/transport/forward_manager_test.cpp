// The forward manager with scripted workers: one worker per server, states and their events,
// stops without a worker, restarts, worker failures, hand-back of queued commands, and many
// threads starting forwards while workers end.
#include "transport/forward_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace vexa::transport {

using session::RecvError;
using session::make_oneshot;

namespace {

using namespace forward_states;

SavedForward forward(std::uint64_t id, std::uint64_t server = 1) {
  return {id, server, ForwardKind::Local, static_cast<std::uint16_t>(8000 + id), ForwardDestination{"db", 1}, "", false};
}

// Workers that the test drives by hand: the launcher only keeps their channels.
class ForwardManagerTest : public testing::Test {
 protected:
  ForwardManagerTest() {
    manager_.set_launcher([this](std::uint64_t server, WorkerChannel channel) -> std::expected<void, std::string> {
      if (fail_launch_) return std::unexpected("Resource temporarily unavailable");
      workers_.push_back({server, std::move(channel)});
      return {};
    });
  }

  std::vector<ForwardCommand> drain(WorkerChannel& channel) {
    std::vector<ForwardCommand> out;
    while (auto c = channel.commands.try_receive()) out.push_back(std::move(*c));
    return out;
  }

  std::atomic<int> events_{0};
  ForwardManager manager_{[this] { ++events_; }};
  std::deque<std::pair<std::uint64_t, WorkerChannel>> workers_;
  bool fail_launch_ = false;
};

TEST_F(ForwardManagerTest, StartsOfOneServerShareOneWorkerInOrder) {
  manager_.request_start({false, {}, forward(1)});
  manager_.request_start({false, {}, forward(2)});
  manager_.request_start({false, {}, forward(3, 2)});
  ASSERT_EQ(workers_.size(), 2u);
  EXPECT_EQ(workers_[0].first, 1u);
  const auto commands = drain(workers_[0].second);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(std::get<StartForward>(commands[0]).request.forward.id, 1u);
  EXPECT_EQ(std::get<StartForward>(commands[1]).request.forward.id, 2u);
  EXPECT_TRUE(std::holds_alternative<Starting>(manager_.forward_state_of(forward(1))));
  EXPECT_EQ(manager_.count_active_forwards(), 3u);
  EXPECT_EQ(events_, 3);
}

TEST_F(ForwardManagerTest, StatesAsThePageReadsThem) {
  auto shared = std::make_shared<ssh_client::ForwardShared>(nullptr);
  manager_.set_forward_state(1, 1, Running{shared});
  shared->connection_opened();
  shared->connection_opened();
  manager_.set_forward_state(1, 2, Failed{"Connection lost"});
  manager_.set_forward_state(1, 3, SignInNeeded{ssh_client::ServerRef{9, "jump"}});
  EXPECT_EQ(std::get<On>(manager_.forward_state_of(forward(1))).connections, 2u);
  EXPECT_EQ(std::get<Failed>(manager_.forward_state_of(forward(2))).message, "Connection lost");
  EXPECT_EQ(std::get<SignInNeeded>(manager_.forward_state_of(forward(3))).server->name, "jump");
  // Looked up by the server the forward now names: an edit to another server reads Off.
  EXPECT_TRUE(std::holds_alternative<Off>(manager_.forward_state_of(forward(1, 5))));
  EXPECT_EQ(manager_.count_active_forwards(), 1u);
  manager_.set_forward_state(1, 1, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<Off>(manager_.forward_state_of(forward(1))));
  EXPECT_EQ(events_, 4);
}

TEST_F(ForwardManagerTest, StopWithoutAWorkerClearsAtOnceAndCompletesTheSignal) {
  manager_.set_forward_state(1, 1, Failed{"boom"});
  auto [stopped, done] = make_oneshot<std::monostate>();
  manager_.request_stop(forward(1), std::move(stopped));
  EXPECT_TRUE(std::holds_alternative<Off>(manager_.forward_state_of(forward(1))));
  EXPECT_TRUE(done.try_receive());
  EXPECT_EQ(events_, 2);
}

TEST_F(ForwardManagerTest, StopGoesToTheWorkerWhichClearsTheState) {
  manager_.request_start({false, {}, forward(1)});
  auto [stopped, done] = make_oneshot<std::monostate>();
  manager_.request_stop(forward(1), std::move(stopped));
  EXPECT_TRUE(std::holds_alternative<Starting>(manager_.forward_state_of(forward(1))));
  auto commands = drain(workers_[0].second);
  ASSERT_EQ(commands.size(), 2u);
  auto& stop = std::get<StopForward>(commands[1]);
  EXPECT_EQ(stop.forward_id, 1u);
  EXPECT_EQ(done.try_receive().error(), RecvError::Empty);
  stop.stopped.send({});
  EXPECT_TRUE(done.try_receive());
}

TEST_F(ForwardManagerTest, RestartWaitsForTheOldInstanceOnItsOwnServer) {
  manager_.request_start({false, {}, forward(1)});
  manager_.restart(forward(1), forward(1, 2));  // moved to server 2
  ASSERT_EQ(workers_.size(), 2u);
  auto old_commands = drain(workers_[0].second);
  auto new_commands = drain(workers_[1].second);
  ASSERT_EQ(old_commands.size(), 2u);
  ASSERT_EQ(new_commands.size(), 1u);
  auto& start = std::get<StartForward>(new_commands[0]).request;
  EXPECT_TRUE(start.wait_previous);
  EXPECT_EQ(start.previous_stopped.try_receive().error(), RecvError::Empty);
  std::get<StopForward>(old_commands[1]).stopped.send({});
  EXPECT_TRUE(start.previous_stopped.try_receive());

  // Without a worker for the old version the signal is complete at once.
  manager_.restart(forward(7, 3), forward(7, 3));
  auto commands = drain(workers_.back().second);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(std::get<StartForward>(commands[0]).request.previous_stopped.try_receive());
}

TEST_F(ForwardManagerTest, AFinishedWorkersQueuedCommandsAreSettledByItsOutcome) {
  manager_.request_start({false, {}, forward(1)});
  manager_.request_start({false, {}, forward(2)});
  auto [stopped, done] = make_oneshot<std::monostate>();
  manager_.request_stop(forward(3), std::move(stopped));
  auto& [server, channel] = workers_[0];
  // The worker took forward 1 but ended before starting it; 2 and the stop are still queued.
  auto first = channel.commands.try_receive();
  ASSERT_TRUE(first);
  std::vector<ForwardStartRequest> pending;
  pending.push_back(std::move(std::get<StartForward>(*first).request));
  manager_.finish_worker(server, std::move(pending), channel, {}, ResendStarts{});

  // Both starts went to a fresh worker, in order; the stop was settled.
  ASSERT_EQ(workers_.size(), 2u);
  const auto resent = drain(workers_[1].second);
  ASSERT_EQ(resent.size(), 2u);
  EXPECT_EQ(std::get<StartForward>(resent[0]).request.forward.id, 1u);
  EXPECT_EQ(std::get<StartForward>(resent[1]).request.forward.id, 2u);
  EXPECT_TRUE(done.try_receive());

  manager_.set_forward_state(1, 9, Running{std::make_shared<ssh_client::ForwardShared>(nullptr)});
  manager_.request_start({false, {}, forward(4)});
  manager_.finish_worker(1, {}, workers_[1].second, {9},
                         ForwardStateEntry{Failed{"This server is no longer available."}});
  EXPECT_TRUE(std::holds_alternative<Off>(manager_.forward_state_of(forward(9))));
  EXPECT_EQ(std::get<Failed>(manager_.forward_state_of(forward(4))).message, "This server is no longer available.");

  manager_.request_start({false, {}, forward(5)});
  ASSERT_EQ(workers_.size(), 3u);
  manager_.finish_worker(1, {}, workers_[2].second, {}, DiscardStarts{});
  EXPECT_TRUE(std::holds_alternative<Off>(manager_.forward_state_of(forward(5))));
}

TEST_F(ForwardManagerTest, AWorkerThatCannotStartFailsItsStartingForwards) {
  fail_launch_ = true;
  manager_.request_start({false, {}, forward(1)});
  EXPECT_EQ(std::get<Failed>(manager_.forward_state_of(forward(1))).message,
            "Couldn't start the connection: Resource temporarily unavailable");
  fail_launch_ = false;
  manager_.request_start({false, {}, forward(1)});  // the next start tries again
  EXPECT_EQ(workers_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Starting>(manager_.forward_state_of(forward(1))));

  // A failure reported by an older worker leaves the newer worker's entry alone.
  manager_.worker_failed(1, workers_[0].second.id + 100, "old");
  manager_.request_start({false, {}, forward(2)});
  EXPECT_EQ(workers_.size(), 1u);
}

// Many threads start forwards while each worker ends after at most three commands, handing the
// rest back: every forward ends up handled by some worker, none stays Starting.
TEST(ForwardManagerThreadsTest, NoStartIsLostWhileWorkersEnd) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  std::mutex threads_mutex;
  std::vector<std::thread> worker_threads;
  ForwardManager* manager_ptr = nullptr;
  ForwardManager manager([] {});
  manager_ptr = &manager;
  manager.set_launcher([&](std::uint64_t server, WorkerChannel channel) -> std::expected<void, std::string> {
    std::lock_guard lock(threads_mutex);
    worker_threads.emplace_back([manager_ptr, server, channel = std::move(channel)]() mutable {
      for (int handled = 0; handled < 3; ++handled) {
        auto command = channel.commands.try_receive();
        if (!command) break;
        const auto& f = std::get<StartForward>(*command).request.forward;
        manager_ptr->set_forward_state(server, f.id, Failed{"handled"});
      }
      manager_ptr->finish_worker(server, {}, channel, {}, ResendStarts{});
    });
    return {};
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&manager, t] {
      for (int i = 0; i < kPerThread; ++i) manager.request_start({false, {}, forward(t * kPerThread + i + 1, t % 3)});
    });
  }
  for (auto& c : callers) c.join();
  // Workers started later are appended while we join; join until none is left.
  for (std::size_t joined = 0;;) {
    std::thread next;
    {
      std::lock_guard lock(threads_mutex);
      if (joined == worker_threads.size()) break;
      next = std::move(worker_threads[joined++]);
    }
    next.join();
  }
  for (int id = 1; id <= kThreads * kPerThread; ++id) {
    const auto state = manager.forward_state_of(forward(id, ((id - 1) / kPerThread) % 3));
    ASSERT_TRUE(std::holds_alternative<Failed>(state)) << id;
  }
  EXPECT_EQ(manager.count_active_forwards(), 0u);
}

TEST(ForwardErrorTextTest, ConnectErrorsAndListenErrors) {
  using namespace ssh_client::ssh_errors;
  const ssh_client::SshError auth{Authentication{}};
  EXPECT_TRUE(std::holds_alternative<SignInNeeded>(forward_state_from_error(auth, true)));
  EXPECT_EQ(std::get<Failed>(forward_state_from_error(auth, false)).message, ssh_client::ssh_error_message(auth));
  const ssh_client::SshError jump{Jump{"u@j:22", ssh_client::ServerRef{4, "j"}, ssh_client::Boxed<ssh_client::SshError>(auth)}};
  EXPECT_EQ(std::get<SignInNeeded>(forward_state_from_error(jump, true)).server, (ssh_client::ServerRef{4, "j"}));
  ssh_client::SshHostKeyPrompt prompt;
  prompt.host = "h";
  const ssh_client::SshError key{HostKey{ssh_client::Boxed<ssh_client::SshHostKeyPrompt>(prompt)}};
  EXPECT_EQ(std::get<HostKeyNeeded>(forward_state_from_error(key, false)).prompt.host, "h");

  EXPECT_EQ(listen_error_text(base::IoError::from_errno(EADDRINUSE), "8080"),
            "Port 8080 on this device is in use by another program.");
  EXPECT_EQ(listen_error_text(base::IoError::from_errno(EACCES), "80"),
            "This device doesn't let vexa listen on port 80. Choose a port from 1024 up.");
  EXPECT_EQ(listen_error_text(base::IoError::from_errno(EADDRNOTAVAIL), "80"),
            "Couldn't listen on port 80: Cannot assign requested address");
}

}  // namespace
}  // namespace vexa::transport
