// Tunnels on their own worker threads, through the manager, over the in-process stand-in
// connection: forwards coming up and carrying data, stops, a server missing from the catalog,
// connect errors, a lost connection and the reconnects after it, a stop request, a failed probe
// and failed activations.
#include "transport/tunnel.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/runtime_thread.h"
#include "ssh_client/testing/direct_connection.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::transport {
namespace {

using namespace std::chrono_literals;
using namespace forward_states;
using asio::ip::tcp;

using test_support::free_port;

// Shows the tests what a tunnel reports. The references point into FakeServices, so that object
// must outlive the registration, and its mutex guards them because tunnel threads write while the
// test reads.
class FakeRegistration : public TunnelRegistration {
 public:
  FakeRegistration(std::mutex& mutex, std::vector<std::string>& details, int& live)
      : mutex_(mutex), details_(details), live_(live) {
    std::lock_guard lock(mutex_);
    ++live_;
  }
  ~FakeRegistration() override {
    std::lock_guard lock(mutex_);
    // Tests take a count of 0 as the sign that the tunnel has let go of its registration.
    --live_;
  }
  void update_details(std::vector<std::string> labels) override {
    std::lock_guard lock(mutex_);
    details_ = std::move(labels);
  }

 private:
  std::mutex& mutex_;
  std::vector<std::string>& details_;
  int& live_;
};

class FakeServices : public TunnelServices, public std::enable_shared_from_this<FakeServices> {
 public:
  ForwardManager& forward_manager() override { return manager; }
  std::function<void()> forward_change_sink() override { return [] {}; }
  std::expected<ssh_client::SshTarget, std::string> resolve_server(std::uint64_t id) override {
    // The id 404 plays a server missing from the catalog; every other id resolves to the same
    // target.
    if (id == 404) return std::unexpected("This server is no longer available.");
    ssh_client::SshTarget target;
    target.host = "127.0.0.1";
    target.user = "me";
    target.name = "box";
    return target;
  }
  bool catalog_signs_in() override { return true; }
  std::unique_ptr<TunnelRegistration> register_connection(std::string,
                                                          session::QueueSender<ControlMessage> control) override {
    {
      std::lock_guard lock(mutex);
      // One sender per registration, hence per tunnel: a reconnect adds a connection but no
      // control, so the indexes of the two lists can drift apart.
      controls.push_back(std::move(control));
    }
    return std::make_unique<FakeRegistration>(mutex, details, live_registrations);
  }
  asio::awaitable<std::expected<std::shared_ptr<ssh_client::ForwardConnection>, ssh_client::SshError>>
  connect_for_tunnel(const ssh_client::SshTarget&) override {
    // Tested before the refused connect, so with both flags set the sign-in error wins. The failed
    // reconnect test relies on that order.
    if (refuse_sign_in) co_return std::unexpected(ssh_client::SshError{ssh_client::ssh_errors::Authentication{}});
    if (refuse_connect) co_return std::unexpected(refused());
    // Built on the executor of the tunnel that asks, so the connection belongs to that worker's
    // thread.
    auto connection = std::make_shared<test_support::DirectConnection>(co_await asio::this_coro::executor);
    {
      std::lock_guard lock(mutex);
      // Only connects that succeed are recorded, so the size counts connections made, not
      // attempts.
      connections.push_back(connection);
    }
    co_return connection;
  }

  // Runs `change` on the connection's own thread.
  void on_connection(std::function<void(test_support::DirectConnection&)> change) {
    std::shared_ptr<test_support::DirectConnection> c;
    {
      std::lock_guard lock(mutex);
      c = connections.back();
    }
    // Posted rather than called, because the tunnel uses the connection on its own thread. The
    // change happens some time after this returns, so a test has to wait for its effect.
    asio::post(c->executor(), [c, change] { change(*c); });
  }

  ForwardManager manager{[] {}};
  std::mutex mutex;
  std::vector<session::QueueSender<ControlMessage>> controls;
  std::vector<std::string> details;
  int live_registrations = 0;
  std::vector<std::shared_ptr<test_support::DirectConnection>> connections;
  std::atomic<bool> refuse_sign_in = false;
  std::atomic<bool> refuse_connect = false;  // as a server that is down
  static ssh_client::SshError refused() {
    return {ssh_client::ssh_errors::Connect{base::IoError::from_errno(ECONNREFUSED)}};
  }
};

class TunnelTest : public testing::Test {
 protected:
  TunnelTest() {
    // The manager is a member of the services and keeps the launcher. A strong pointer in there
    // would be a cycle, and the services would never be freed.
    std::weak_ptr<FakeServices> weak = services_;
    services_->manager.set_launcher(forward_worker_launcher([weak] { return weak.lock(); }));
  }

  SavedForward proxy(std::uint64_t id, std::uint16_t port, std::uint64_t server = 1) {
    return {id, server, ForwardKind::Proxy, port, std::nullopt, "", false};
  }
  void start(const SavedForward& f) {
    // Remembered so that TearDown can stop it, even when the test fails halfway.
    started_.push_back(f);
    services_->manager.request_start({false, {}, f});
  }
  // A worker ends with its server's last forward; the process must not exit under it, as its
  // statics go while the worker still uses them.
  void TearDown() override {
    // Repeats the stop for forwards a test has already stopped; one still waiting to reconnect is
    // ended this way too.
    for (const SavedForward& f : started_) services_->manager.request_stop(f);
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
  }
  ForwardState state(const SavedForward& f) { return services_->manager.forward_state_of(f); }

  // Waits until the state holds (or 5 seconds pass).
  template <class Predicate>
  bool eventually(Predicate predicate) {
    // 500 rounds of 10 ms make the 5 seconds. The first reconnect waits at most 1 second and the
    // second at most 2, so either fits.
    for (int i = 0; i < 500; ++i) {
      if (predicate()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  bool is_on(const SavedForward& f) {
    return eventually([&] { return std::holds_alternative<On>(state(f)); });
  }
  bool is_off(const SavedForward& f) {
    return eventually([&] { return std::holds_alternative<Off>(state(f)); });
  }
  bool reconnecting(const SavedForward& f, const std::string& reason) {
    return eventually([&] {
      // One copy serves both the check and the read, since the worker may change the state between
      // two calls.
      const auto s = state(f);
      return std::holds_alternative<Reconnecting>(s) && std::get<Reconnecting>(s).reason == reason;
    });
  }
  std::size_t connections() {
    std::lock_guard lock(services_->mutex);
    return services_->connections.size();
  }
  bool failed_with(const SavedForward& f, const std::string& message) {
    return eventually([&] {
      const auto s = state(f);
      return std::holds_alternative<Failed>(s) && std::get<Failed>(s).message == message;
    });
  }
  int live_registrations() {
    std::lock_guard lock(services_->mutex);
    return services_->live_registrations;
  }

  std::shared_ptr<FakeServices> services_ = std::make_shared<FakeServices>();
  std::vector<SavedForward> started_;
};

TEST_F(TunnelTest, ForwardsComeUpOnOneConnectionAndTheLastStopEndsTheTunnel) {
  const auto a = proxy(1, free_port());
  const auto b = proxy(2, free_port());
  start(a);
  start(b);
  ASSERT_TRUE(is_on(a));
  // Whether the second start arrives during the connect or after it, it has to join the same
  // tunnel; the single connection checked below shows that it did.
  ASSERT_TRUE(is_on(b));
  {
    std::lock_guard lock(services_->mutex);
    EXPECT_EQ(services_->connections.size(), 1u);
    EXPECT_EQ(services_->details, (std::vector<std::string>{"Proxy at 127.0.0.1:" + std::to_string(a.port),
                                                            "Proxy at 127.0.0.1:" + std::to_string(b.port)}));
  }
  services_->manager.request_stop(a);
  ASSERT_TRUE(is_off(a));
  // Stopping one forward leaves the other and their shared connection alone.
  EXPECT_TRUE(std::holds_alternative<On>(state(b)));
  services_->manager.request_stop(b);
  ASSERT_TRUE(is_off(b));
  EXPECT_TRUE(eventually([&] { return live_registrations() == 0; }));
  std::lock_guard lock(services_->mutex);
  // The tunnel disconnects before it drops its registration, so once the count is 0 this is
  // already set.
  EXPECT_TRUE(services_->connections[0]->disconnected);
}

TEST_F(TunnelTest, MissingServerAndRefusedSignIn) {
  const auto gone = proxy(1, free_port(), 404);
  start(gone);
  // The tunnel fails while resolving, before it registers or connects, and the text reaches the
  // forward's state unchanged.
  EXPECT_TRUE(failed_with(gone, "This server is no longer available."));
  services_->refuse_sign_in = true;
  const auto f = proxy(2, free_port());
  start(f);
  // The services say that a sign-in can be asked for, so the refusal shows as a need to sign in
  // instead of a failure.
  EXPECT_TRUE(eventually([&] { return std::holds_alternative<SignInNeeded>(state(f)); }));
  EXPECT_TRUE(eventually([&] { return live_registrations() == 0; }));
}

// The forwards of a lost connection wait, not listening, and come back on a new one; one the
// user stops meanwhile does not.
TEST_F(TunnelTest, ALostConnectionBringsItsForwardsBackOnANewOneButNotAStoppedOne) {
  const auto a = proxy(1, free_port());
  const auto b = proxy(2, free_port());
  start(a);
  start(b);
  ASSERT_TRUE(is_on(a) && is_on(b));
  services_->on_connection([](test_support::DirectConnection& c) { c.end(); });
  ASSERT_TRUE(reconnecting(a, "Connection lost"));
  ASSERT_TRUE(reconnecting(b, "Connection lost"));
  // While it waits, the forward's port is closed: its listener went down with the lost connection.
  EXPECT_FALSE(test_support::connectable(a.port));
  // Sent during the first wait of 0.8 to 1 second, so it takes the forward out of the pending ones
  // before the new connection is made.
  services_->manager.request_stop(b);
  EXPECT_TRUE(is_off(b));
  ASSERT_TRUE(is_on(a));
  EXPECT_TRUE(test_support::connectable(a.port));
  EXPECT_TRUE(std::holds_alternative<Off>(state(b)));
  EXPECT_FALSE(test_support::connectable(b.port));
  // The original connection and one reconnect, which succeeded at its first attempt.
  EXPECT_EQ(connections(), 2u);
  std::lock_guard lock(services_->mutex);
  // A lost connection is let go without the disconnect that an orderly end makes.
  EXPECT_FALSE(services_->connections[0]->disconnected);
}

TEST_F(TunnelTest, StopRequestAndFailedProbe) {
  const auto a = proxy(1, free_port());
  start(a);
  ASSERT_TRUE(is_on(a));
  {
    std::lock_guard lock(services_->mutex);
    (void)services_->controls[0].try_send(ControlMessage::Probe);  // answered: nothing changes
  }
  // An answered probe leaves no trace to wait for, so the test gives it a moment and then checks
  // that the forward is still on.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(std::holds_alternative<On>(state(a)));
  {
    std::lock_guard lock(services_->mutex);
    (void)services_->controls[0].try_send(ControlMessage::Stop);
  }
  // The stop request ends the whole tunnel and is not followed by a reconnect.
  EXPECT_TRUE(is_off(a));

  // Starts a second tunnel, which registers anew; its control is therefore the one at index 1.
  start(a);
  ASSERT_TRUE(is_on(a));
  services_->on_connection([](test_support::DirectConnection& c) { c.answers_probes = false; });
  // Gives the posted change time to run, so that the probe sent next goes unanswered.
  std::this_thread::sleep_for(50ms);
  {
    std::lock_guard lock(services_->mutex);
    (void)services_->controls[1].try_send(ControlMessage::Probe);
  }
  EXPECT_TRUE(reconnecting(a, "Connection lost"));
  EXPECT_TRUE(is_on(a));
  // One from the first tunnel, one from the second, and the reconnect after the failed probe.
  EXPECT_EQ(connections(), 3u);
}

// A reconnect the server does not take waits again, showing why; one that needs the user (a
// refused sign-in) ends the retries and asks.
TEST_F(TunnelTest, AFailedReconnectWaitsAgainUnlessItNeedsTheUser) {
  const auto a = proxy(1, free_port());
  start(a);
  ASSERT_TRUE(is_on(a));
  // Set before the connection ends, so that no reconnect can slip through.
  services_->refuse_connect = true;
  services_->on_connection([](test_support::DirectConnection& c) { c.end(); });
  ASSERT_TRUE(reconnecting(a, "Connection lost"));
  // The reason changes from the loss itself to the error of the latest attempt.
  EXPECT_TRUE(reconnecting(a, ssh_client::ssh_error_message(FakeServices::refused())));
  // The next attempt, at most 2 seconds after the last, meets this refusal. It needs the user, so
  // the tunnel ends instead of waiting again.
  services_->refuse_sign_in = true;
  EXPECT_TRUE(eventually([&] { return std::holds_alternative<SignInNeeded>(state(a)); }));
  EXPECT_TRUE(eventually([&] { return live_registrations() == 0; }));
  EXPECT_EQ(connections(), 1u);
}

// 1 s doubling to 60 s; the jitter takes up to a fifth off.
TEST(ReconnectDelay, DoublesUpToAMinuteAndJitterShortensIt) {
  // Attempt 6 is the first to reach the limit, as doubling would give 64 seconds. The last cases
  // take off 20, 10 and 5 percent: 1000 to 800, 60000 to 54000 and 8000 to 7600.
  const struct {
    unsigned attempt;
    double jitter;
    std::chrono::milliseconds delay;
  } cases[] = {{0, 0.0, 1000ms},  {1, 0.0, 2000ms},  {2, 0.0, 4000ms},
               {5, 0.0, 32000ms}, {6, 0.0, 60000ms}, {40, 0.0, 60000ms},
               {0, 1.0, 800ms},   {6, 0.5, 54000ms}, {3, 0.25, 7600ms}};
  for (const auto& c : cases) {
    // Names the attempt and the jitter when a case fails, since all of them share one check.
    SCOPED_TRACE(std::to_string(c.attempt) + " " + std::to_string(c.jitter));
    EXPECT_EQ(reconnect_delay(c.attempt, c.jitter), c.delay);
  }
}

TEST_F(TunnelTest, WhenEveryActivationFailsTheTunnelEndsAndKeepsTheFailures) {
  asio::io_context io;
  // Port 0 lets the system pick a free port, and the acceptor holds it for the whole test. The
  // io_context need not run, because listening alone keeps the port taken.
  tcp::acceptor holder(io, {asio::ip::address_v4::loopback(), 0});
  const auto busy = proxy(1, holder.local_endpoint().port());
  start(busy);
  // The connection succeeds and only the listener fails. No forward is left running, so the tunnel
  // ends, and the failure must still show afterwards.
  EXPECT_TRUE(failed_with(busy, "Port " + std::to_string(busy.port) + " on this device is in use by another program."));
  EXPECT_TRUE(eventually([&] { return live_registrations() == 0; }));
  std::lock_guard lock(services_->mutex);
  EXPECT_TRUE(services_->connections[0]->disconnected);
}

}  // namespace
}  // namespace vexa::transport
