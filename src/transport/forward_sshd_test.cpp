// Saved forwards end to end through SshServices against a real sshd on loopback, with Python's
// http.server as the far end and curl as the client: local, remote and proxy forwards, 50
// parallel transfers through one forward, the server killed with connections open, and forwards
// coming back once a server that stopped answering answers again. Bulk transfers with peers
// closing midway use the pattern source and reader instead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <sstream>

#include "base/runtime_thread.h"
#include "base/testing/temp_dir.h"
#include "base/testing/wait_until.h"
#include "ssh_client/session_io.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/pattern_peers.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace vexa::transport {
namespace {

using namespace std::chrono_literals;
using namespace forward_states;
using test_support::run_command;

// The forwards' sessions get a socket pair with a tiny send buffer: every write meets a full
// pair, and nothing may wait on it for good.
class ForwardSshdTest : public testing::Test {
 protected:
  ForwardSshdTest() {
    ssh_client::set_pair_send_buffer(4096);
    write_config();
    std::ofstream(home_.path() / ".ssh/known_hosts") << server_->known_hosts_line() << "\n";
    std::ofstream(site_.path() / "hello.txt") << "hello over ssh\n";
    services_ = SshServices::create_with_home(home_.path(), "root", nullptr, home_.path() / "ssh-forwards.db");
  }
  // A worker ends with its server's last forward; the process must not exit under it.
  void TearDown() override {
    if (auto forwards = services_->forwards().list_forwards()) {
      for (const auto& forward : *forwards) (void)services_->forwards().stop_forward(forward.id);
    }
    services_.reset();
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
    ssh_client::set_pair_send_buffer(0);
  }

  // The configuration is read at each connect.
  void write_config(const std::string& extra = "") {
    std::filesystem::create_directories(home_.path() / ".ssh");
    std::ofstream(home_.path() / ".ssh/config") << server_->config_entry("box") << extra;
  }
  std::uint64_t save(ForwardKind kind, std::uint16_t port, std::optional<ForwardDestination> destination) {
    SavedForward forward{0, ssh_client::server_id_of("box"), kind, port, std::move(destination), "", false};
    auto id = services_->forwards().save_forward(forward);
    EXPECT_TRUE(id) << id.error();
    return id.value_or(0);
  }
  ForwardState state(std::uint64_t id) { return services_->forwards().forward_state(*services_->forwards().find_forward(id)); }
  bool eventually(const std::function<bool()>& predicate,
                  std::chrono::milliseconds limit = 15000ms) {
    return test_support::wait_until(predicate, limit, 20ms);
  }
  bool is_on(std::uint64_t id) {
    return eventually([&] { return std::holds_alternative<On>(state(id)); });
  }
  std::string failure(std::uint64_t id) { return text_once_in<Failed>(id, &Failed::message); }
  // The reason the forward waits to reconnect, once it does.
  std::string reconnecting(std::uint64_t id) {
    return text_once_in<Reconnecting>(id, &Reconnecting::reason);
  }
  // The text the state S gives the forward once it is in S; empty when it never is.
  template <class S>
  std::string text_once_in(std::uint64_t id, std::string S::*text_of) {
    std::string text;
    eventually([&] {
      const auto s = state(id);
      if (const auto* in = std::get_if<S>(&s)) text = in->*text_of;
      return !text.empty();
    });
    return text;
  }
  ForwardDestination origin() const { return {"127.0.0.1", http_.port()}; }
  // A file of random bytes on the web site; its sha256sum line.
  std::string random_site_file(const std::string& name, std::size_t size, unsigned seed) {
    std::string blob(size, '\0');
    std::mt19937 random(seed);
    for (auto& c : blob) c = static_cast<char>(random());
    std::ofstream(site_.path() / name, std::ios::binary) << blob;
    return run_command("sha256sum < '" + (site_.path() / name).string() + "'");
  }
  std::string url_at(std::uint16_t port, const std::string& file = "hello.txt") const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
  }
  // A local forward to the web site, on, with a connection held open through it.
  struct HeldForward {
    std::uint64_t id = 0;
    std::uint16_t port = 0;
    asio::io_context io;
    asio::ip::tcp::socket held{io};
  };
  // None when the forward did not come up or the connection was not counted.
  std::unique_ptr<HeldForward> held_local_forward() {
    auto forward = std::make_unique<HeldForward>();
    forward->port = test_support::free_port();
    forward->id = save(ForwardKind::Local, forward->port, origin());
    EXPECT_TRUE(services_->forwards().start_forward(forward->id));
    if (!is_on(forward->id)) {
      ADD_FAILURE() << failure(forward->id);
      return nullptr;
    }
    forward->held.connect({asio::ip::address_v4::loopback(), forward->port});
    const bool counted = eventually([&] { return std::get<On>(state(forward->id)).connections == 1; });
    EXPECT_TRUE(counted);
    return counted ? std::move(forward) : nullptr;
  }

  // Kills the server and every process it started for its connections.
  void kill_server() { server_->kill(); }

  std::optional<test_support::Sshd> server_{std::in_place};
  test_support::TempDir home_;
  test_support::TempDir site_;
  test_support::HttpServer http_{site_.path()};
  std::shared_ptr<SshServices> services_;
};

TEST_F(ForwardSshdTest, LocalRemoteAndProxyForwardsWithCurl) {
  ASSERT_TRUE(server_->running());
  const std::uint16_t local = test_support::free_port();
  const std::uint16_t remote = test_support::free_port();
  const std::uint16_t proxy = test_support::free_port();
  const auto l = save(ForwardKind::Local, local, origin());
  const auto r = save(ForwardKind::Remote, remote, origin());
  const auto p = save(ForwardKind::Proxy, proxy, std::nullopt);
  for (const auto id : {l, r, p}) ASSERT_TRUE(services_->forwards().start_forward(id));
  ASSERT_TRUE(is_on(l)) << failure(l);
  ASSERT_TRUE(is_on(r)) << failure(r);
  ASSERT_TRUE(is_on(p)) << failure(p);
  EXPECT_EQ(services_->forwards().active_forward_count(), 3u);

  EXPECT_EQ(run_command("curl -s --max-time 20 " + url_at(local)), "hello over ssh\n");
  // The server listens on its own loopback; this machine is the server's side too.
  EXPECT_EQ(run_command("curl -s --max-time 20 " + url_at(remote)), "hello over ssh\n");
  const std::string via = "127.0.0.1:" + std::to_string(proxy);
  EXPECT_EQ(run_command("curl -s --max-time 20 --socks5-hostname " + via + " " + url_at(http_.port())),
            "hello over ssh\n");
  EXPECT_EQ(run_command("curl -s --max-time 20 --proxy http://" + via + " " + url_at(http_.port())),
            "hello over ssh\n");
  EXPECT_EQ(run_command("curl -s --max-time 20 -p --proxy http://" + via + " " + url_at(http_.port())),
            "hello over ssh\n");
  // A destination the server cannot reach: the proxy's own refusal.
  EXPECT_EQ(run_command("curl -s -o /dev/null -w '%{http_code}' --max-time 20 --proxy http://" + via + " " +
                        url_at(test_support::free_port())),
            "502");

  ASSERT_TRUE(services_->forwards().stop_forward(r));
  EXPECT_TRUE(eventually([&] { return std::holds_alternative<Off>(state(r)); }));
  EXPECT_NE(run_command("curl -s --max-time 5 " + url_at(remote)), "hello over ssh\n");
}

// The server's channel for a destination here that refuses is itself refused: the client on the
// server's side sees its connection closed, and the server logs the refused open. libssh 0.10
// refuses an open only as "administratively prohibited" (reason 1), not "connect failed" (2).
TEST_F(ForwardSshdTest, RemoteForwardToAnUnreachableDestinationRefusesTheChannel) {
  const std::uint16_t remote = test_support::free_port();
  const auto r = save(ForwardKind::Remote, remote, ForwardDestination{"127.0.0.1", test_support::free_port()});
  ASSERT_TRUE(services_->forwards().start_forward(r));
  ASSERT_TRUE(is_on(r)) << failure(r);
  EXPECT_EQ(run_command("curl -s --max-time 20 " + url_at(remote)), "");
  EXPECT_TRUE(eventually([&] { return server_->log().find("open failed: administratively prohibited") != std::string::npos; })) << server_->log();
  EXPECT_TRUE(std::holds_alternative<On>(state(r)));  // one refused connection changes nothing else
}

TEST_F(ForwardSshdTest, FiftyParallelTransfersThroughOneForward) {
  const std::string expected = random_site_file("blob.bin", 1 << 20, 7);
  const std::uint16_t local = test_support::free_port();
  const auto l = save(ForwardKind::Local, local, origin());
  ASSERT_TRUE(services_->forwards().start_forward(l));
  ASSERT_TRUE(is_on(l)) << failure(l);
  const std::string sums = run_command("seq 50 | xargs -P 50 -I{} sh -c 'curl -s --max-time 60 " +
                                       url_at(local, "blob.bin") + " | sha256sum'");
  std::istringstream lines(sums);
  std::string line;
  int matched = 0;
  while (std::getline(lines, line)) matched += (line + "\n") == expected;
  EXPECT_EQ(matched, 50);
  EXPECT_TRUE(eventually([&] { return std::get<On>(state(l)).connections == 0; }));
}

// Connections that the client cuts off while data flows (the forward's streams closed in the
// middle of reads and writes) must leave the forward working: every channel's owner outlives
// its reads. Run under the sanitizers this is the forward benchmark's load.
TEST_F(ForwardSshdTest, ConnectionsCutOffMidTransferLeaveTheForwardWorking) {
  const std::string expected = random_site_file("big.bin", 8 << 20, 11);
  const std::uint16_t local = test_support::free_port();
  const auto l = save(ForwardKind::Local, local, origin());
  ASSERT_TRUE(services_->forwards().start_forward(l));
  ASSERT_TRUE(is_on(l)) << failure(l);
  // Each reader takes a few bytes, or none, and goes; the forward still streams to it.
  (void)run_command("seq 120 | xargs -P 40 -I{} sh -c 'curl -s --max-time 20 " + url_at(local, "big.bin") +
                    " | head -c $(( {} * 4099 % 300000 )) > /dev/null'");
  EXPECT_TRUE(std::holds_alternative<On>(state(l)));
  EXPECT_EQ(run_command("curl -s --max-time 60 " + url_at(local, "big.bin") + " | sha256sum"), expected);
  EXPECT_TRUE(eventually([&] { return std::get<On>(state(l)).connections == 0; }));
}

// Transfers larger than libssh's 256 MiB cap on what a channel holds, through a local and a
// SOCKS forward at once. The server must be held to the channel's window: libssh takes data in
// faster than the copy takes it out, and a buffer grown past the cap is dropped, so that the
// next read of the channel crashed the program. Beside them the client stops midway, the
// destination ends its stream midway, or both at once; each connection ends alone and the
// forwards go on serving. 768 MiB: at its peak libssh held a little under half of a transfer,
// so 512 MiB stayed below the cap in some runs.
TEST_F(ForwardSshdTest, LargeTransfersWithPeersClosingMidwayLeaveTheForwardsWorking) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Pairs of the full size: through the tiny ones of the other tests libssh takes the server's
  // data in no faster than the copy takes it out.
  ssh_client::set_pair_send_buffer(0);
  test_support::PatternSource source;
  const std::uint16_t local = test_support::free_port();
  const std::uint16_t proxy = test_support::free_port();
  const auto l = save(ForwardKind::Local, local, ForwardDestination{"127.0.0.1", source.port()});
  const auto p = save(ForwardKind::Proxy, proxy, std::nullopt);
  for (const auto id : {l, p}) ASSERT_TRUE(services_->forwards().start_forward(id));
  ASSERT_TRUE(is_on(l)) << failure(l);
  ASSERT_TRUE(is_on(p)) << failure(p);

  struct Case {
    const char* name;
    std::size_t length;
    std::optional<std::size_t> stop_after;
    std::size_t received;
    bool ended;
  };
  const Case cases[] = {
      {"whole", 768 * kMiB, std::nullopt, 768 * kMiB, true},
      {"client stops", 512 * kMiB, 40 * kMiB, 40 * kMiB, false},
      {"destination stops", 40 * kMiB, std::nullopt, 40 * kMiB, true},
      {"both stop", 40 * kMiB, 40 * kMiB - 64 * 1024, 40 * kMiB - 64 * 1024, false},
  };
  struct Run {
    std::string label;
    const Case* expected;
    std::future<test_support::PatternOutcome> outcome;
  };
  std::vector<Run> runs;
  for (const auto& [kind, port, socks_to] :
       {std::tuple{"local", local, std::optional<std::uint16_t>{}},
        std::tuple{"socks", proxy, std::optional{source.port()}}}) {
    for (const auto& c : cases) {
      const test_support::PatternRead read{c.length, c.stop_after, socks_to};
      runs.push_back({std::string(kind) + ", " + c.name, &c,
                      std::async(std::launch::async,
                                 [port, read] { return test_support::read_pattern(port, read); })});
    }
  }
  for (auto& run : runs) {
    const auto outcome = run.outcome.get();
    EXPECT_TRUE(outcome.connected) << run.label;
    EXPECT_EQ(outcome.received, run.expected->received) << run.label;
    EXPECT_TRUE(outcome.intact) << run.label;
    EXPECT_EQ(outcome.ended, run.expected->ended) << run.label;
  }

  EXPECT_TRUE(std::holds_alternative<On>(state(l)));
  EXPECT_TRUE(std::holds_alternative<On>(state(p)));
  EXPECT_EQ(run_command("curl -s --max-time 20 --socks5-hostname 127.0.0.1:" +
                        std::to_string(proxy) + " " + url_at(http_.port())),
            "hello over ssh\n");
  EXPECT_EQ(test_support::read_pattern(local, {kMiB, std::nullopt, std::nullopt}).received, kMiB);
  EXPECT_TRUE(eventually([&] { return std::get<On>(state(l)).connections == 0; }));
  EXPECT_TRUE(eventually([&] { return std::get<On>(state(p)).connections == 0; }));
}

TEST_F(ForwardSshdTest, KillingTheServerClosesTheForwardsConnectionsAndItWaitsToReconnect) {
  const auto forward = held_local_forward();
  ASSERT_TRUE(forward);
  const auto l = forward->id;
  const std::uint16_t local = forward->port;
  asio::ip::tcp::socket& held = forward->held;

  kill_server();
  EXPECT_EQ(reconnecting(l), "Connection lost");
  char byte;
  std::error_code error;
  held.read_some(asio::buffer(&byte, 1), error);
  EXPECT_TRUE(error);  // the held connection was closed with its forward

  // Nobody listens on the server's port any more: each attempt is refused, and the forward goes
  // on waiting, not listening, until it is stopped.
  EXPECT_TRUE(eventually([&] {
    const auto s = state(l);
    return std::holds_alternative<Reconnecting>(s) &&
           std::get<Reconnecting>(s).reason != "Connection lost";
  }));
  EXPECT_FALSE(test_support::connectable(local));
  ASSERT_TRUE(services_->forwards().stop_forward(l));
  EXPECT_TRUE(eventually([&] { return std::holds_alternative<Off>(state(l)); }));
}

// A dead link (the server's processes stopped, so nothing ends the TCP connection) is found by
// the configured keepalives; the forwards wait to reconnect and stop listening, and once the
// server answers again the one still marked to run listens and carries data again. The one the
// user stopped meanwhile stays stopped.
TEST_F(ForwardSshdTest, ForwardsComeBackWhenTheServerAnswersAgainButNotOneTheUserStopped) {
  write_config("  ServerAliveInterval 1\n  ServerAliveCountMax 2\n");
  const std::uint16_t kept_port = test_support::free_port();
  const std::uint16_t stopped_port = test_support::free_port();
  const auto kept = save(ForwardKind::Local, kept_port, origin());
  const auto stopped = save(ForwardKind::Local, stopped_port, origin());
  ASSERT_TRUE(services_->forwards().start_forward(kept));
  ASSERT_TRUE(services_->forwards().start_forward(stopped));
  ASSERT_TRUE(is_on(kept)) << failure(kept);
  ASSERT_TRUE(is_on(stopped)) << failure(stopped);

  server_->pause(true);
  EXPECT_EQ(reconnecting(kept), "Connection lost");
  EXPECT_EQ(reconnecting(stopped), "Connection lost");
  EXPECT_FALSE(test_support::connectable(kept_port));
  ASSERT_TRUE(services_->forwards().stop_forward(stopped));
  EXPECT_TRUE(eventually([&] { return std::holds_alternative<Off>(state(stopped)); }));
  server_->resume();

  ASSERT_TRUE(is_on(kept)) << failure(kept);
  EXPECT_EQ(run_command("curl -s --max-time 20 " + url_at(kept_port)), "hello over ssh\n");
  EXPECT_TRUE(std::holds_alternative<Off>(state(stopped)));
  EXPECT_FALSE(test_support::connectable(stopped_port));
}

// A dead link under the keepalives' defaults (60 to 90 s to notice) is found within the probe's
// bound once the window's activation asks every SSH connection whether its server answers, with
// a connection open through the forward whose end must not hold the forward up.
TEST_F(ForwardSshdTest, AnActivationProbeFindsADeadLinkAndTheForwardWaitsToReconnect) {
  const auto forward = held_local_forward();
  ASSERT_TRUE(forward);
  const auto l = forward->id;

  server_->pause(true);
  EXPECT_GE(services_->connections()->probe_all_connections(), 1u);
  EXPECT_TRUE(eventually([&] { return std::holds_alternative<Reconnecting>(state(l)); }, 10000ms));
  server_->resume();
  EXPECT_TRUE(is_on(l)) << failure(l);
}

}  // namespace
}  // namespace vexa::transport
