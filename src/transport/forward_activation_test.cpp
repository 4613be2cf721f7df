// Forward activation on an in-process stand-in for the SSH connection: local, proxy and remote
// forwards brought up and down, bind failures, refused and unanswered remote-forward requests,
// remote channels whose destination is unreachable, and the restart wait.
#include "transport/forward_activation.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include "ssh_client/testing/direct_connection.h"
#include "ssh_client/testing/sshd.h"

namespace vexa::transport {

using session::QueueReceiver;
using session::QueueSender;
using session::make_oneshot;
using session::make_unbounded;

namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;
using session::sleep_for;

using test_support::free_port;

// Answers every connection with "echo:" and what it read, until the client half-closes.
asio::awaitable<void> echo_server(tcp::acceptor acceptor) {
  for (;;) {
    auto socket = std::make_shared<tcp::socket>(co_await acceptor.async_accept(asio::use_awaitable));
    asio::co_spawn(
        acceptor.get_executor(),
        [socket]() -> asio::awaitable<void> {
          std::string got;
          std::error_code error;
          co_await asio::async_read(*socket, asio::dynamic_buffer(got), asio::redirect_error(asio::use_awaitable, error));
          const std::string answer = "echo:" + got;
          co_await asio::async_write(*socket, asio::buffer(answer), asio::redirect_error(asio::use_awaitable, error));
        },
        asio::detached);
  }
}

// Sends the text through the port, half-closes and reads the whole answer ("" when refused).
asio::awaitable<std::string> ask(std::uint16_t port, std::string text) {
  tcp::socket socket(co_await asio::this_coro::executor);
  std::error_code error;
  co_await socket.async_connect({asio::ip::address_v4::loopback(), port}, asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return "connect failed";
  co_await asio::async_write(socket, asio::buffer(text), asio::redirect_error(asio::use_awaitable, error));
  socket.shutdown(tcp::socket::shutdown_send, error);
  std::string answer;
  co_await asio::async_read(socket, asio::dynamic_buffer(answer), asio::redirect_error(asio::use_awaitable, error));
  co_return answer;
}

class ForwardActivationTest : public testing::Test {
 protected:
  ForwardActivationTest() {
    echo_port_ = echo_.local_endpoint().port();
    asio::co_spawn(io_, echo_server(std::move(echo_)), asio::detached);
  }

  // Runs the test body on the io_context, as a tunnel's thread would.
  void run(std::function<asio::awaitable<void>()> body) {
    bool done = false;
    asio::co_spawn(io_, [&]() -> asio::awaitable<void> {
      co_await body();
      done = true;
      io_.stop();
    }, [](std::exception_ptr e) { if (e) std::rethrow_exception(e); });
    io_.run_for(20s);
    EXPECT_TRUE(done);
  }

  SavedForward forward(std::uint64_t id, ForwardKind kind, std::uint16_t port, bool with_destination = true) {
    SavedForward f{id, 1, kind, port, std::nullopt, "", false};
    if (with_destination) f.destination = ForwardDestination{"127.0.0.1", echo_port_};
    return f;
  }

  // GCC 12 copies an aggregate prvalue into a coroutine's frame byte for byte (its strings then
  // point into the caller's frame), so every request is a named value moved in.
  static ForwardStartRequest request(SavedForward forward, bool wait = false, DoneReceiver previous = {}) {
    ForwardStartRequest r;
    r.wait_previous = wait;
    r.previous_stopped = std::move(previous);
    r.forward = std::move(forward);
    return r;
  }

  ForwardState state(std::uint64_t id) {
    SavedForward key;
    key.id = id;
    key.server_id = 1;
    return manager_.forward_state_of(key);
  }
  std::string failure(std::uint64_t id) {
    const ForwardState current = state(id);
    const auto* failed = std::get_if<forward_states::Failed>(&current);
    return failed ? failed->message : "not failed";
  }

  asio::io_context io_;
  tcp::acceptor echo_{io_, {asio::ip::address_v4::loopback(), 0}};
  std::uint16_t echo_port_ = 0;
  ForwardManager manager_{[] {}};
  std::shared_ptr<test_support::DirectConnection> connection_ =
      std::make_shared<test_support::DirectConnection>(io_.get_executor());
  RunningForwards running_;
  std::pair<QueueSender<ssh_client::ListenerFailure>, QueueReceiver<ssh_client::ListenerFailure>> failures_ =
      make_unbounded<ssh_client::ListenerFailure>();
  ActivationContext context_{manager_, 1, connection_, running_, failures_.first, [] {}, 300ms, 200ms};
};

TEST_F(ForwardActivationTest, LocalForwardCarriesConnectionsAndFreesItsPort) {
  const std::uint16_t port = free_port();
  run([&]() -> asio::awaitable<void> {
    {
      auto r = request(forward(1, ForwardKind::Local, port));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_TRUE(std::holds_alternative<forward_states::On>(state(1)));
    EXPECT_EQ(co_await ask(port, "ping"), "echo:ping");
    EXPECT_EQ(running_.at(1).shared->connection_count(), 0u);
    auto entry = std::move(running_.at(1));
    running_.erase(1);
    co_await deactivate_forward(std::move(entry), context_);
    EXPECT_TRUE(ssh_client::bind_forward_listener(io_.get_executor(), port));  // free again
  });
}

TEST_F(ForwardActivationTest, BindFailuresAndMissingDestinations) {
  const std::uint16_t port = free_port();
  auto holder = ssh_client::bind_forward_listener(io_.get_executor(), port);
  ASSERT_TRUE(holder);
  const std::uint16_t other = free_port();
  run([&]() -> asio::awaitable<void> {
    {
      auto r = request(forward(1, ForwardKind::Local, port));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_EQ(failure(1), "Port " + std::to_string(port) + " on this device is in use by another program.");
    {
      auto r = request(forward(2, ForwardKind::Local, other, false));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_EQ(failure(2), "Enter where it goes, as host:port.");
    EXPECT_TRUE(ssh_client::bind_forward_listener(io_.get_executor(), other));  // released again
    {
      auto r = request(forward(3, ForwardKind::Remote, other, false));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_EQ(failure(3), "Enter where it goes, as host:port.");
    EXPECT_TRUE(connection_->requests.empty());
    {
      auto r = request(forward(4, ForwardKind::Proxy, other, false));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_TRUE(std::holds_alternative<forward_states::On>(state(4)));
  });
  EXPECT_EQ(running_.size(), 1u);
}

TEST_F(ForwardActivationTest, RemoteForwardRoutesServerChannelsHere) {
  const std::uint16_t port = free_port();
  run([&]() -> asio::awaitable<void> {
    {
      auto r = request(forward(1, ForwardKind::Remote, port));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_TRUE(std::holds_alternative<forward_states::On>(state(1)));
    EXPECT_EQ(co_await ask(port, "from the server side"), "echo:from the server side");
    // Started again on the same tunnel: the old instance is cancelled before the new request.
    {
      auto r = request(forward(1, ForwardKind::Remote, port));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_EQ(connection_->requests, (std::vector<std::string>{"tcpip-forward " + std::to_string(port),
                                                               "cancel-tcpip-forward " + std::to_string(port),
                                                               "tcpip-forward " + std::to_string(port)}));
    // A destination here that refuses: the server's channel is refused.
    SavedForward unreachable = forward(2, ForwardKind::Remote, free_port());
    unreachable.destination->port = free_port();
    {
      auto r = request(unreachable);
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_EQ(co_await ask(unreachable.port, "x"), "");
    EXPECT_EQ(connection_->refused_channels, 1);
  });
}

TEST_F(ForwardActivationTest, RefusedOrUnansweredRemoteForwardsFail) {
  const std::uint16_t port = free_port();
  run([&]() -> asio::awaitable<void> {
    connection_->answer = test_support::DirectConnection::Answer::Refuse;
    {
      auto r = request(forward(1, ForwardKind::Remote, port));
      co_await activate_forward(std::move(r), context_);
    }
    const std::string refused = "The server refused to listen on port " + std::to_string(port) + ".";
    EXPECT_EQ(failure(1), refused);
    EXPECT_FALSE(connection_->remote_forwards().lookup(port));

    connection_->answer = test_support::DirectConnection::Answer::Never;
    const auto start = std::chrono::steady_clock::now();
    {
      auto r = request(forward(2, ForwardKind::Remote, port));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_EQ(failure(2), refused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // the reply limit, not for ever
    EXPECT_FALSE(connection_->remote_forwards().lookup(port));
  });
  EXPECT_TRUE(running_.empty());
}

TEST_F(ForwardActivationTest, StoppingEndsOpenConnectionsOfEveryKind) {
  const std::uint16_t local = free_port();
  const std::uint16_t remote = free_port();
  run([&]() -> asio::awaitable<void> {
    {
      auto r = request(forward(1, ForwardKind::Local, local));
      co_await activate_forward(std::move(r), context_);
    }
    {
      auto r = request(forward(2, ForwardKind::Remote, remote));
      co_await activate_forward(std::move(r), context_);
    }
    // Clients that never half-close keep their connections open.
    std::vector<tcp::socket> clients;
    for (const std::uint16_t port : {local, remote}) {
      auto& c = clients.emplace_back(io_);
      co_await c.async_connect({asio::ip::address_v4::loopback(), port}, asio::use_awaitable);
    }
    co_await sleep_for(100ms);
    EXPECT_EQ(running_.at(1).shared->connection_count(), 1u);
    EXPECT_EQ(running_.at(2).shared->connection_count(), 1u);
    auto shared_local = running_.at(1).shared;
    auto shared_remote = running_.at(2).shared;
    for (auto& [id, entry] : running_) co_await deactivate_forward(std::move(entry), context_);
    running_.clear();
    for (auto& c : clients) {
      std::string rest;
      std::error_code error;
      co_await asio::async_read(c, asio::dynamic_buffer(rest), asio::redirect_error(asio::use_awaitable, error));
      EXPECT_EQ(rest, "");  // closed without an answer
    }
    EXPECT_EQ(shared_local->connection_count(), 0u);
    EXPECT_EQ(shared_remote->connection_count(), 0u);
  });
}

TEST_F(ForwardActivationTest, RestartWaitsForThePreviousInstanceAtMostAWhile) {
  run([&]() -> asio::awaitable<void> {
    auto [dropped_sender, dropped] = make_oneshot<std::monostate>();
    dropped_sender = {};  // gone without sending: counts as stopped
    auto start = std::chrono::steady_clock::now();
    {
      auto r = request(forward(1, ForwardKind::Proxy, free_port(), false), true, std::move(dropped));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms);

    auto [silent_sender, silent] = make_oneshot<std::monostate>();
    start = std::chrono::steady_clock::now();
    {
      auto r = request(forward(2, ForwardKind::Proxy, free_port(), false), true, std::move(silent));
      co_await activate_forward(std::move(r), context_);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_TRUE(std::holds_alternative<forward_states::On>(state(2)));
    EXPECT_EQ(running_forward_labels(running_).size(), 2u);
  });
}

}  // namespace
}  // namespace vexa::transport
