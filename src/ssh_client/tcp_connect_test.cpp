// The address order, the staggered attempts, a pass cancelled half way, and the connect
// deadline with its extension after a banner.
#include "ssh_client/tcp_connect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "session/async.h"
#include "ssh_client/connection.h"
#include "ssh_client/testing/run_async.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::ssh_client {

using session::sleep_for;
using session::with_timeout;

namespace {

using namespace std::chrono_literals;
using test_support::run_async;
using test_support::seconds_since;

TcpAddress v4(const char* ip, std::uint16_t port) { return {asio::ip::make_address(ip), port}; }
TcpAddress v6(const char* ip, std::uint16_t port) { return {asio::ip::make_address(ip), port}; }

// A listening socket on 127.0.0.1 that accepts nothing itself.
struct Listener {
  Listener() : fd(test_support::listen_on_loopback(port)) {}
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
  std::uint16_t port = 0;
  int fd;
};

std::size_t open_fds() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(TcpConnect, FamiliesAlternateStartingWithTheFirstAddresssFamily) {
  const auto a = v6("::1", 1), b = v6("::2", 1), c = v4("10.0.0.3", 1), d = v4("10.0.0.4", 1);
  EXPECT_EQ(interleave_address_families({a, b, c, d}), (std::vector<TcpAddress>{a, c, b, d}));
  EXPECT_EQ(interleave_address_families({c, a, b}), (std::vector<TcpAddress>{c, a, b}));
  EXPECT_TRUE(interleave_address_families({}).empty());
}

TEST(TcpConnect, TheSecondAttemptWaitsItsTurnEvenWhenTheFirstFailsAtOnce) {
  Listener listener;
  // Nothing listens on the second port: that attempt is refused within milliseconds.
  Listener gone;
  const std::uint16_t refused_port = gone.port;
  ::close(gone.fd);
  gone.fd = -1;
  // The port reached, or the error's user text (the socket stays inside its io_context).
  const auto attempt = [](std::vector<TcpAddress> addresses) {
    return run_async([&]() -> asio::awaitable<std::variant<std::uint16_t, std::string>> {
      auto connected = co_await connect_tcp_staggered(std::move(addresses));
      if (!connected) co_return ssh_error_message(connected.error());
      co_return connected->address.port();
    }());
  };
  const auto start = std::chrono::steady_clock::now();
  const auto reached = attempt({v4("127.0.0.1", refused_port), v4("127.0.0.1", listener.port)});
  const double elapsed = seconds_since(start);
  EXPECT_EQ(reached, (std::variant<std::uint16_t, std::string>(listener.port)));
  EXPECT_GE(elapsed, 0.24);
  EXPECT_LT(elapsed, 1.0);

  // Every attempt refused: Connect with the last error.
  EXPECT_EQ(attempt({v4("127.0.0.1", refused_port)}),
            (std::variant<std::uint16_t, std::string>("The server refused the connection.")));
}

TEST(TcpConnect, AnAbandonedPassLeavesNoSocketOpen) {
  Listener listener;
  const std::size_t before = open_fds();
  // Attempts 1 and 2 are still waiting their turn when the pass is dropped at 100 ms.
  std::vector<TcpAddress> addresses{v4("192.0.2.1", 9), v4("127.0.0.1", listener.port),
                                    v4("127.0.0.1", listener.port)};
  auto outcome = run_async(with_timeout(connect_tcp_staggered(addresses), 100ms));
  EXPECT_FALSE(outcome.has_value());
  EXPECT_EQ(open_fds(), before);
}

// Stands for a hop's connect: optionally shows a banner, then ends with an error after a while.
asio::awaitable<std::expected<SshConnection, SshError>> fake_connect(std::shared_ptr<std::atomic<bool>> banner,
                                                                     bool show_banner,
                                                                     std::chrono::milliseconds takes) {
  if (show_banner) {
    co_await sleep_for(10ms);
    banner->store(true);
  }
  co_await sleep_for(takes);
  co_return std::unexpected(SshError{ssh_errors::Authentication{}});
}

TEST(ConnectDeadline, ABannerExtendsTheWaitAndOtherwiseItEndsAtTheBound) {
  const auto run_case = [](bool banner, std::chrono::milliseconds takes) {
    auto seen = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    auto result = run_async(with_connect_deadline("u@h:22", 15s, 100ms, seen, fake_connect(seen, banner, takes), 300ms));
    return std::pair{std::move(result.error()), seconds_since(start)};
  };
  const auto [plain, plain_time] = run_case(false, 10s);
  EXPECT_EQ(ssh_error_message(plain), "No answer after 15s.");
  EXPECT_LT(plain_time, 0.5);
  // A banner, and the sign-in finishes after the bound but within the extension.
  const auto [late, late_time] = run_case(true, 250ms);
  EXPECT_TRUE(late.is<ssh_errors::Authentication>());
  EXPECT_GE(late_time, 0.25);
  // A banner, and the sign-in never finishes: the extension runs out.
  const auto [stalled, stalled_time] = run_case(true, 10s);
  ASSERT_TRUE(stalled.is<ssh_errors::AuthenticationTimeout>());
  EXPECT_EQ(stalled.get<ssh_errors::AuthenticationTimeout>()->timeout, 300ms);
  EXPECT_GE(stalled_time, 0.39);
  EXPECT_LT(stalled_time, 1.0);
}

}  // namespace
}  // namespace vexa::ssh_client
