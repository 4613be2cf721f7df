// Proxy and forward connections on loopback, with channels that go straight to the destination:
// curl through the SOCKS5 and HTTP sides to Python's http.server, clients that send nothing, half
// a handshake or garbage, refused channels, half-closes, and stopping a forward mid-transfer.
#include "ssh_client/proxy_connection.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/testing/wait_until.h"
#include "ssh_client/forward_connection.h"
#include "ssh_client/forward_listener.h"
#include "ssh_client/testing/direct_connection.h"
#include "ssh_client/testing/http_server.h"
#include "ssh_client/testing/sshd.h"
#include "ssh_client/testing/tcp_channel.h"

namespace vexa::ssh_client {
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;
using test_support::HttpServer;
using test_support::run_command;

using test_support::free_port;

// A proxy forward's listener served on its own thread, as the forward's worker would.
class ProxyForward {
 public:
  explicit ProxyForward(std::chrono::steady_clock::duration step_limit = kProxyStepTimeout)
      : shared_(std::make_shared<ForwardShared>(nullptr)) {
    auto listener = bind_forward_listener(io_.get_executor(), 0);
    port_ = listener->local_endpoint().port();
    asio::co_spawn(
        io_,
        run_accept_task(std::move(*listener), shared_,
                        [step_limit](tcp::socket stream, tcp::endpoint peer) {
                          return serve_proxy_connection(std::move(stream), peer, test_support::open_tcp_channel,
                                                        step_limit);
                        }),
        asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~ProxyForward() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  ForwardShared& shared() { return *shared_; }
  void stop() {
    asio::post(io_, [this] { shared_->signal_stop(); });
  }

 private:
  asio::io_context io_;
  std::shared_ptr<ForwardShared> shared_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A raw client: writes, then reads until the proxy closes (or the limit passes).
std::string exchange(std::uint16_t port, const std::string& send, bool half_close = false,
                     std::chrono::milliseconds limit = 5000ms) {
  asio::io_context io;
  tcp::socket s(io);
  s.connect({asio::ip::address_v4::loopback(), port});
  if (!send.empty()) asio::write(s, asio::buffer(send));
  if (half_close) s.shutdown(tcp::socket::shutdown_send);
  timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
  ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(s.native_handle(), buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

class ProxyConnectionTest : public testing::Test {
 protected:
  ProxyConnectionTest() {
    char pattern[] = "/tmp/vexa-proxy-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) folder_ = pattern;
    std::ofstream(folder_ / "hello.txt") << "hello through the proxy\n";
  }
  ~ProxyConnectionTest() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(ProxyConnectionTest, CurlThroughSocksAndHttpProxies) {
  HttpServer origin(folder_);
  ProxyForward proxy;
  const std::string url = "http://127.0.0.1:" + std::to_string(origin.port()) + "/hello.txt";
  const std::string at = "127.0.0.1:" + std::to_string(proxy.port());
  EXPECT_EQ(run_command("curl -s --max-time 10 --socks5-hostname " + at + " " + url), "hello through the proxy\n");
  EXPECT_EQ(run_command("curl -s --max-time 10 --socks5 " + at + " " + url), "hello through the proxy\n");
  EXPECT_EQ(run_command("curl -s --max-time 10 --proxy http://" + at + " " + url), "hello through the proxy\n");
  EXPECT_EQ(run_command("curl -s --max-time 10 -p --proxy http://" + at + " " + url), "hello through the proxy\n");
}

TEST_F(ProxyConnectionTest, RefusedChannelsGetTheProtocolsAnswer) {
  ProxyForward proxy;
  const std::uint16_t closed = free_port();  // nothing listens there
  std::string socks = {5, 1, 0, 5, 1, 0, 1, 127, 0, 0, 1};
  socks.push_back(static_cast<char>(closed >> 8));
  socks.push_back(static_cast<char>(closed & 0xFF));
  EXPECT_EQ(exchange(proxy.port(), socks), std::string({5, 0, 5, 4, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(exchange(proxy.port(), "CONNECT 127.0.0.1:" + std::to_string(closed) + " HTTP/1.1\r\n\r\n"),
            http_status_response(HttpProxyStatus::BadGateway));
}

TEST_F(ProxyConnectionTest, SilentHalfAndGarbageClientsAreClosed) {
  ProxyForward proxy(300ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(proxy.port(), ""), "");                             // nothing at all
  EXPECT_EQ(exchange(proxy.port(), std::string({5, 2, 0})), "");         // greeting cut short
  EXPECT_EQ(exchange(proxy.port(), std::string({5, 1, 0, 5})), std::string({5, 0}));  // request cut short
  EXPECT_EQ(exchange(proxy.port(), std::string({4, 1, 0, 80, 127, 0, 0, 1, 0})), "");  // SOCKS4: an HTTP head that never ends
  EXPECT_EQ(exchange(proxy.port(), "GET http://a/"), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // each ended by its own limit
  EXPECT_EQ(exchange(proxy.port(), "\xFF\xFE garbage\r\n\r\n"), http_status_response(HttpProxyStatus::BadRequest));
  EXPECT_EQ(exchange(proxy.port(), std::string({5, 1, 2})), std::string({5, char(0xFF)}));
  // Closed by the client at once: the proxy ends without writing.
  EXPECT_EQ(exchange(proxy.port(), std::string({5}), true), "");
}

// An HTTP request whose client half-closes still gets the whole answer, relayed after the head.
TEST_F(ProxyConnectionTest, AbsoluteFormRequestWithHalfClose) {
  HttpServer origin(folder_);
  ProxyForward proxy;
  const std::string answer =
      exchange(proxy.port(),
               "GET http://127.0.0.1:" + std::to_string(origin.port()) + "/hello.txt HTTP/1.0\r\n\r\n", true);
  EXPECT_TRUE(answer.starts_with("HTTP/1.0 200")) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\nhello through the proxy\n")) << answer;
}

// Stopping the forward ends its connections mid-transfer and the count returns to 0.
TEST_F(ProxyConnectionTest, StopEndsOpenConnections) {
  asio::io_context sink_io;
  tcp::acceptor sink(sink_io, {asio::ip::address_v4::loopback(), 0});  // accepts and never answers
  ProxyForward proxy;
  asio::io_context io;
  std::vector<tcp::socket> clients;
  for (int i = 0; i < 3; ++i) {
    auto& c = clients.emplace_back(io);
    c.connect({asio::ip::address_v4::loopback(), proxy.port()});
    asio::write(c, asio::buffer("CONNECT 127.0.0.1:" + std::to_string(sink.local_endpoint().port()) +
                                " HTTP/1.1\r\n\r\n"));
    std::string established(39, '\0');
    asio::read(c, asio::buffer(established));
    EXPECT_EQ(established, "HTTP/1.1 200 Connection established\r\n\r\n");
  }
  EXPECT_EQ(proxy.shared().connection_count(), 3u);
  proxy.stop();
  for (auto& c : clients) {
    char byte;
    std::error_code error;
    c.read_some(asio::buffer(&byte, 1), error);
    EXPECT_TRUE(error) << "the connection stays open";
  }
  test_support::wait_until([&] { return proxy.shared().connection_count() == 0; }, 10s, 10ms);
  EXPECT_EQ(proxy.shared().connection_count(), 0u);
  // A connection accepted after the stop is closed at once and never counted.
  EXPECT_EQ(exchange(proxy.port(), std::string({5, 1, 0})), "");
}

TEST(ForwardListenerTest, BindsLoopbackOnlyAndReportsABusyPort) {
  asio::io_context io;
  auto first = bind_forward_listener(io.get_executor(), 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->local_endpoint().address(), asio::ip::address_v4::loopback());
  auto second = bind_forward_listener(io.get_executor(), first->local_endpoint().port());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, std::errc::address_in_use);
  EXPECT_TRUE(is_transient_accept_error(std::error_code(ECONNABORTED, std::generic_category())));
  EXPECT_TRUE(is_resource_exhaustion(std::error_code(EMFILE, std::generic_category())));
  EXPECT_FALSE(is_transient_accept_error(std::error_code(EBADF, std::generic_category())));
}

// Each proxy connection served over a forward's SSH connection gives back the reference it took.
TEST(ProxyOverAConnection, EveryConnectionLeavesTheConnectionsCountAsItWas) {
  asio::io_context io;
  std::shared_ptr<ForwardConnection> connection = std::make_shared<test_support::DirectConnection>(io.get_executor());
  auto listener = bind_forward_listener(io.get_executor(), 0);
  ASSERT_TRUE(listener);
  const tcp::endpoint at(asio::ip::address_v4::loopback(), listener->local_endpoint().port());
  std::vector<long> counts;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        for (int i = 0; i < 3; ++i) {
          tcp::socket client(io);
          co_await client.async_connect(at, asio::use_awaitable);
          client.close();  // the proxy reads nothing and ends
          tcp::endpoint peer;
          auto stream = co_await listener->async_accept(peer, asio::use_awaitable);
          co_await serve_proxy_connection(std::move(stream), peer, connection);
          counts.push_back(connection.use_count());
        }
      },
      asio::detached);
  io.run();
  EXPECT_EQ(counts, std::vector<long>(3, 1));
}

}  // namespace
}  // namespace vexa::ssh_client
