// Connecting and signing in against real sshd servers on loopback: every sign-in method, host
// keys, banners, a two-hop jump chain, refusals, and servers that never speak or close at once.
#include "ssh_client/connection.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "base/testing/peer_missing.h"
#include "base/testing/scoped_env.h"
#include "ssh_client/key_blob.h"
#include "ssh_client/testing/run_async.h"
#include "ssh_client/testing/sshd.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {
namespace {

using test_support::run_async;
using test_support::Sshd;
using test_support::SshdOptions;
using namespace std::chrono_literals;

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

SshAuthMethod key_method(const std::filesystem::path& key) {
  return {AuthPrivateKey{SecretString(file_text(key)), std::nullopt}};
}

template <class... M>
std::vector<SshAuthMethod> methods(M&&... each) {
  std::vector<SshAuthMethod> out;
  (out.push_back(std::move(each)), ...);
  return out;
}

SshTarget target_for(const Sshd& server, std::string user, std::vector<SshAuthMethod> methods) {
  SshTarget target;
  target.host = "127.0.0.1";
  target.port = server.port();
  target.user = std::move(user);
  target.auth = {AuthSequence{std::move(methods)}};
  return target;
}

// A target on a loopback port that tries only the "none" method.
SshTarget target_at(std::uint16_t port) {
  SshTarget target;
  target.host = "127.0.0.1";
  target.port = port;
  target.user = "root";
  target.auth = {AuthSequence{methods(SshAuthMethod{AuthNone{}})}};
  return target;
}

// Trusts the servers' keys it is given; asks about any other key. Records what it was asked.
struct HostKeys {
  HostKeys() = default;
  explicit HostKeys(std::vector<std::string> keys) : trusted(std::move(keys)) {}
  std::vector<std::string> trusted;  // Base64 keys
  std::vector<HostKeyQuery> asked;
  ConnectCallbacks callbacks(std::vector<std::string>* notices = nullptr) {
    ConnectCallbacks c;
    c.host_keys = std::make_shared<const HostKeyCheck>(
        [this](const HostKeyQuery& q) -> std::expected<std::optional<SshHostKeyPrompt>, std::string> {
          asked.push_back(q);
          if (std::find(trusted.begin(), trusted.end(), q.public_key) != trusted.end()) return std::nullopt;
          return SshHostKeyPrompt{q.host, q.port, q.endpoint, q.key_type, q.fingerprint, q.public_key,
                                  HostKeyUnknown{}};
        });
    if (notices != nullptr) {
      c.notice = std::make_shared<const BannerNotice>(
          [notices](std::string_view endpoint, std::string banner) {
            notices->push_back(std::string(endpoint) + "|" + banner);
          });
    }
    return c;
  }
};

std::string host_key_base64(const Sshd& server) {
  return std::string(split_white_space(server.host_public_key()).at(1));
}

// What a connect came to: the error, or whether the signed-in connection answers a probe (and
// how many jump connections it holds).
struct Outcome {
  std::optional<SshError> error;
  bool answers = false;
  int hops = 0;
};

Outcome connect(const SshTarget& target, ConnectCallbacks callbacks) {
  return run_async([&]() -> asio::awaitable<Outcome> {
    auto connection = co_await connect_and_authenticate_b(target, std::move(callbacks));
    Outcome outcome;
    if (!connection) {
      outcome.error = std::move(connection.error());
      co_return outcome;
    }
    outcome.answers = co_await probe_connection(*connection);
    for (auto* hop = connection->jump(); hop != nullptr; hop = hop->jump()) ++outcome.hops;
    (void)co_await session::with_timeout(disconnect_connection(*connection), std::chrono::seconds(2));
    co_return outcome;
  }());
}

bool signed_in(const Outcome& outcome) {
  if (outcome.error) ADD_FAILURE() << ssh_error_text(*outcome.error);
  return !outcome.error && outcome.answers;
}

class SshConnectTest : public testing::Test {
 protected:
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(SshConnectTest, KeyFilesAreTriedInOrderAndTheHostKeyIsCheckedFirst) {
  Sshd server;
  ASSERT_TRUE(server.running()) << server.log();
  const auto wrong = test_support::make_key(server.dir(), "wrong");
  HostKeys keys({host_key_base64(server)});
  auto connection = connect(target_for(server, "root", methods(key_method(wrong), key_method(server.client_key()))),
                            keys.callbacks());
  EXPECT_TRUE(signed_in(connection));
  ASSERT_EQ(keys.asked.size(), 1U);
  EXPECT_EQ(keys.asked[0].host, "127.0.0.1");
  EXPECT_EQ(keys.asked[0].port, server.port());
  EXPECT_EQ(keys.asked[0].key_type, "ssh-ed25519");
  EXPECT_EQ(keys.asked[0].endpoint, "root@127.0.0.1:" + std::to_string(server.port()));

  auto refused = connect(target_for(server, "root", methods(key_method(wrong))), keys.callbacks());
  ASSERT_TRUE(refused.error);
  EXPECT_TRUE(refused.error->is<ssh_errors::Authentication>()) << ssh_error_text(*refused.error);
}

// The client's cipher order differs with the processor; whichever it is, each cipher a server
// may insist on is still offered.
TEST_F(SshConnectTest, AServerThatAllowsOneCipherIsReachedWithIt) {
  for (const char* cipher : {"chacha20-poly1305@openssh.com", "aes128-gcm@openssh.com", "aes256-gcm@openssh.com",
                             "aes128-ctr", "aes192-ctr", "aes256-ctr"}) {
    SCOPED_TRACE(cipher);
    SshdOptions options;
    options.extra = {std::string("Ciphers ") + cipher};
    Sshd server(options);
    ASSERT_TRUE(server.running()) << server.log();
    HostKeys keys({host_key_base64(server)});
    EXPECT_TRUE(signed_in(connect(target_for(server, "root", methods(key_method(server.client_key()))),
                                  keys.callbacks())));
  }
}

TEST_F(SshConnectTest, AnUnknownHostKeyStopsBeforeSignInWithTheQuestion) {
  Sshd server;
  ASSERT_TRUE(server.running());
  HostKeys keys;
  auto connection = connect(target_for(server, "root", methods(key_method(server.client_key()))), keys.callbacks());
  ASSERT_TRUE(connection.error);
  const auto* host_key = connection.error->get<ssh_errors::HostKey>();
  ASSERT_NE(host_key, nullptr) << ssh_error_text(*connection.error);
  EXPECT_EQ(host_key->prompt->public_key, host_key_base64(server));
  const auto blob = base::base64_decode(host_key_base64(server), base::Base64Rules::Strict);
  EXPECT_EQ(host_key->prompt->fingerprint, sha256_fingerprint(*blob).value());
  EXPECT_EQ(server.log().find("Accepted publickey"), std::string::npos);
}

TEST_F(SshConnectTest, PasswordAndKeyboardInteractive) {
  const auto user = test_support::password_user();
  if (!user) VEXA_PEER_MISSING() << "needs root to make the test user";
  SshdOptions password_options;
  password_options.extra = {"AuthenticationMethods password"};
  password_options.password = true;
  SshdOptions interactive_options;
  interactive_options.extra = {"AuthenticationMethods keyboard-interactive"};
  interactive_options.use_pam = true;
  interactive_options.keyboard_interactive = true;
  Sshd password_server(password_options);
  Sshd interactive_server(interactive_options);
  ASSERT_TRUE(password_server.running() && interactive_server.running());
  for (Sshd* server : {&password_server, &interactive_server}) {
    HostKeys keys({host_key_base64(*server)});
    auto right = connect(target_for(*server, user->name,
                                    methods(SshAuthMethod{AuthPassword{SecretString(user->password)}},
                                            SshAuthMethod{AuthKeyboardInteractive{SecretString(user->password)}})),
                         keys.callbacks());
    EXPECT_TRUE(signed_in(right)) << server->log();
    auto wrong = connect(target_for(*server, user->name,
                                    methods(SshAuthMethod{AuthPassword{SecretString("nope")}},
                                            SshAuthMethod{AuthKeyboardInteractive{SecretString("nope")}})),
                         keys.callbacks());
    ASSERT_TRUE(wrong.error);
    EXPECT_TRUE(wrong.error->is<ssh_errors::Authentication>()) << ssh_error_text(*wrong.error);
  }
}

TEST_F(SshConnectTest, AnAgentHoldingTheKey) {
  Sshd server;
  ASSERT_TRUE(server.running());
  const auto socket = server.dir() / "agent.sock";
  const std::string agent = "ssh-agent -a " + socket.string() + " > " + (server.dir() / "agent.env").string();
  ASSERT_EQ(test_support::run(agent), 0);
  const test_support::ScopedEnv agent_socket("SSH_AUTH_SOCK", socket.c_str());
  HostKeys keys({host_key_base64(server)});
  // An empty agent and no other method: refused; with the key added: signed in.
  auto empty = connect(target_for(server, "root", methods(SshAuthMethod{AuthAgent{}})), keys.callbacks());
  ASSERT_TRUE(empty.error);
  EXPECT_TRUE(empty.error->is<ssh_errors::Authentication>()) << ssh_error_text(*empty.error);
  ASSERT_EQ(test_support::run("SSH_AUTH_SOCK=" + socket.string() + " ssh-add -q " +
                              server.client_key().string() + " 2>/dev/null"), 0);
  auto connection = connect(target_for(server, "root", methods(SshAuthMethod{AuthAgent{}})), keys.callbacks());
  EXPECT_TRUE(signed_in(connection));
  test_support::run("SSH_AUTH_SOCK=" + socket.string() + " ssh-agent -k >/dev/null 2>&1; . " +
                    (server.dir() / "agent.env").string() + " >/dev/null; ssh-agent -k >/dev/null 2>&1");
}

TEST_F(SshConnectTest, ABannerBecomesOneNoticeWithTheEndpoint) {
  SshdOptions options;
  options.banner = "Authorised use only\n";
  Sshd server(options);
  ASSERT_TRUE(server.running());
  HostKeys keys({host_key_base64(server)});
  std::vector<std::string> notices;
  auto connection = connect(target_for(server, "root", methods(SshAuthMethod{AuthNone{}}, key_method(server.client_key()))),
                            keys.callbacks(&notices));
  EXPECT_TRUE(signed_in(connection));
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_EQ(notices[0], "root@127.0.0.1:" + std::to_string(server.port()) + "|Authorised use only\n");
}

TEST_F(SshConnectTest, ATwoHopChainChecksEachHopsOwnKey) {
  Sshd first;
  Sshd second;
  Sshd target_server;
  ASSERT_TRUE(first.running() && second.running() && target_server.running());
  HostKeys keys({host_key_base64(first), host_key_base64(second), host_key_base64(target_server)});
  SshTarget target = target_for(target_server, "root", methods(key_method(target_server.client_key())));
  target.jump = std::make_unique<SshTarget>(target_for(second, "root", methods(key_method(second.client_key()))));
  target.jump->jump = std::make_unique<SshTarget>(target_for(first, "root", methods(key_method(first.client_key()))));
  auto connection = connect(target, keys.callbacks());
  EXPECT_TRUE(signed_in(connection));
  ASSERT_EQ(keys.asked.size(), 3U);
  EXPECT_EQ(keys.asked[0].port, first.port());
  EXPECT_EQ(keys.asked[1].port, second.port());
  EXPECT_EQ(keys.asked[2].port, target_server.port());
  EXPECT_EQ(connection.hops, 2);
}

TEST_F(SshConnectTest, JumpHostsThatRefuseOrFail) {
  SshdOptions options;
  options.extra = {"AllowTcpForwarding no"};
  Sshd refusing(options);
  Sshd target_server;
  ASSERT_TRUE(refusing.running() && target_server.running());
  HostKeys keys({host_key_base64(refusing), host_key_base64(target_server)});
  SshTarget target = target_for(target_server, "root", methods(key_method(target_server.client_key())));
  target.jump = std::make_unique<SshTarget>(target_for(refusing, "root", methods(key_method(refusing.client_key()))));
  target.jump->name = "gate";
  auto refused = connect(target, keys.callbacks());
  ASSERT_TRUE(refused.error);
  const auto* jump_refused = refused.error->get<ssh_errors::JumpRefused>();
  ASSERT_NE(jump_refused, nullptr) << ssh_error_text(*refused.error);
  EXPECT_EQ(jump_refused->destination, "127.0.0.1:" + std::to_string(target_server.port()));

  // A jump host whose connection is refused: Jump naming the saved server, carrying Connect.
  target.jump->port = test_support::free_port();
  auto unreachable = connect(target, keys.callbacks());
  ASSERT_TRUE(unreachable.error);
  const auto* jump = unreachable.error->get<ssh_errors::Jump>();
  ASSERT_NE(jump, nullptr) << ssh_error_text(*unreachable.error);
  ASSERT_TRUE(jump->server.has_value());
  EXPECT_EQ(jump->server->name, "gate");
  EXPECT_TRUE(jump->error->is<ssh_errors::Connect>());
  EXPECT_EQ(ssh_error_message(*jump->error), "The server refused the connection.");
}

TEST_F(SshConnectTest, AServerThatClosesAtOnceFailsQuickly) {
  test_support::BrokenServer closing(test_support::BrokenServer::Kind::ClosesAtOnce);
  HostKeys keys;
  const SshTarget target = target_at(closing.port());
  const auto start = std::chrono::steady_clock::now();
  auto connection = connect(target, keys.callbacks());
  ASSERT_TRUE(connection.error);
  EXPECT_TRUE(connection.error->is<ssh_errors::Channel>()) << ssh_error_text(*connection.error);
  EXPECT_LT(test_support::seconds_since(start), 5.0);
}

TEST_F(SshConnectTest, AServerThatNeverSpeaksEndsAtTheFifteenSecondDeadline) {
  test_support::BrokenServer silent(test_support::BrokenServer::Kind::Silent);
  HostKeys keys;
  const SshTarget target = target_at(silent.port());
  const auto start = std::chrono::steady_clock::now();
  auto connection = connect(target, keys.callbacks());
  const double elapsed = test_support::seconds_since(start);
  ASSERT_TRUE(connection.error);
  EXPECT_EQ(ssh_error_message(*connection.error), "No answer after 15s.");
  EXPECT_GE(elapsed, 14.9);
  EXPECT_LT(elapsed, 16.5);
}

}  // namespace
}  // namespace vexa::ssh_client
