// Target resolution: sign-in lists, jump hops and chains, validation errors; the catalog's
// listing and lookups; the server form's checks.
#include "transport/target_resolution.h"

#include <gtest/gtest.h>

#include "transport/server_catalog.h"
#include "base/testing/temp_dir.h"
#include "transport/testing/memory_secret_store.h"

namespace vexa::transport {
namespace {

using ssh_client::SshTarget;

// A short description of a sign-in list: the kinds in order, with key text and passphrase.
std::vector<std::string> describe(const SshTarget& target) {
  std::vector<std::string> out;
  const auto& sequence = std::get<ssh_client::AuthSequence>(target.auth.kind);
  for (const auto& method : sequence.methods) {
    std::visit(
        [&](const auto& m) {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, ssh_client::AuthAgent>) out.push_back("agent");
          if constexpr (std::is_same_v<M, ssh_client::AuthNone>) out.push_back("none");
          if constexpr (std::is_same_v<M, ssh_client::AuthPassword>)
            out.push_back("password:" + std::string(m.secret.view()));
          if constexpr (std::is_same_v<M, ssh_client::AuthKeyboardInteractive>)
            out.push_back("interactive:" + std::string(m.secret.view()));
          if constexpr (std::is_same_v<M, ssh_client::AuthPrivateKey>)
            out.push_back("key:" + std::string(m.key_text.view()) +
                          (m.passphrase ? '/' + std::string(m.passphrase->view()) : ""));
        },
        method.kind);
  }
  return out;
}

std::expected<SshTarget, std::string> resolve(const vexa::test_support::TempDir& dir, std::string_view alias,
                                              const SecretCache& secrets, std::string user = "me") {
  const auto context = read_openssh_config(dir.path() / ".ssh", std::move(user));
  return resolve_ssh_target(secrets, context, apply_config_block(context, alias), nullptr, 0);
}

TEST(TargetResolution, SignInListsFollowTheConfigurationAndTheRememberedSecret) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config", "Host only\n  IdentitiesOnly yes\nHost named\n  IdentityFile ~/k1\n");
  dir.write(".ssh/id_rsa", "RSA");
  dir.write("k1", "K1");
  SecretCache secrets;
  EXPECT_EQ(describe(*resolve(dir, "plain", secrets)), (std::vector<std::string>{"agent", "key:RSA"}));
  EXPECT_EQ(describe(*resolve(dir, "named", secrets)), (std::vector<std::string>{"agent", "key:K1"}));
  std::filesystem::remove(dir.path() / ".ssh/id_rsa");
  EXPECT_EQ(describe(*resolve(dir, "only", secrets)), (std::vector<std::string>{"none"}));
  // A saved secret is read by the connect, not the resolution, into the same places as one
  // remembered; "none" gives way to it.
  const std::vector<std::string> with_secret = {"agent", "key:K1", "key:K1/pw", "password:pw", "interactive:pw"};
  auto store = std::make_shared<test_support::MemoryStore>();
  ASSERT_TRUE(store->store("named", ssh_client::SecretString("pw")));
  ASSERT_TRUE(store->store("only", ssh_client::SecretString("pw")));
  SecretCache saved;
  saved.set_store(store);
  for (const auto& [alias, read] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"named", with_secret}, {"only", {"password:pw", "interactive:pw"}}}) {
    SCOPED_TRACE(alias);
    auto target = resolve(dir, alias, saved);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->secret_saved_elsewhere);
    test_support::run_to_end(read_saved_secrets(saved, *target));
    EXPECT_EQ(describe(*target), read);
  }
  secrets.remember_secret(ssh_client::server_id_of("named"), ssh_client::SecretString("pw"));
  const auto remembered = resolve(dir, "named", secrets);
  EXPECT_EQ(describe(*remembered), with_secret);
  EXPECT_FALSE(remembered->secret_saved_elsewhere);
}

TEST(TargetResolution, ValidationErrors) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config",
            "Host zero\n  Port 0\nHost loop-a\n  ProxyJump loop-b\nHost loop-b\n  ProxyJump loop-a\n"
            "Host bad-hop\n  ProxyJump [fe80::1\nHost bad-port\n  ProxyJump h:\nHost plus\n  ProxyJump h:+\n"
            "Host zero-hop\n  ProxyJump h:0\n");
  SecretCache secrets;
  EXPECT_EQ(resolve(dir, "nouser", secrets, "").error(), "SSH user is missing");
  EXPECT_EQ(resolve(dir, "zero", secrets).error(), "SSH port must not be zero");
  EXPECT_EQ(resolve(dir, "loop-a", secrets).error(), "A server can't go through itself, even by way of others.");
  EXPECT_EQ(resolve(dir, "bad-hop", secrets).error(), "Add the host to the address, as user@host.");
  EXPECT_EQ(resolve(dir, "bad-port", secrets).error(), "Enter a port from 1 to 65535.");
  EXPECT_EQ(resolve(dir, "plus", secrets).error(), "Enter a port from 1 to 65535.");
  EXPECT_EQ(resolve(dir, "zero-hop", secrets).error(), "SSH port must not be zero");
}

// A ProxyCommand is never run, and reaching the HostName directly instead could reach another
// machine: the target fails, as does one that jumps through such a host. The first of
// ProxyCommand and ProxyJump wins, as in ssh; "none" is no command.
TEST(TargetResolution, ProxyCommandIsRefusedNotIgnored) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config",
            "Host cmd\n  HostName elsewhere\n  ProxyCommand nc -X connect %h %p\n"
            "Host via-cmd\n  ProxyJump cmd\nHost jump-first\n  ProxyJump h\n  ProxyCommand nc %h %p\n"
            "Host cmd-first\n  ProxyCommand nc %h %p\n  ProxyJump h\nHost none\n  ProxyCommand none\n");
  SecretCache secrets;
  const std::string refused =
      " is reached through a ProxyCommand in the SSH configuration, and commands from the "
      "configuration are not run. Use ProxyJump instead.";
  EXPECT_EQ(resolve(dir, "cmd", secrets).error(), "cmd" + refused);
  EXPECT_EQ(resolve(dir, "via-cmd", secrets).error(), "cmd" + refused);
  EXPECT_EQ(resolve(dir, "cmd-first", secrets).error(), "cmd-first" + refused);
  auto jump_first = resolve(dir, "jump-first", secrets);
  ASSERT_TRUE(jump_first) << jump_first.error();
  ASSERT_NE(jump_first->jump, nullptr);
  EXPECT_EQ(jump_first->jump->host, "h");
  EXPECT_TRUE(resolve(dir, "none", secrets));
}

TEST(TargetResolution, JumpHopTexts) {
  const struct {
    std::string_view text;
    std::optional<std::string> user;
    std::string host;
    std::optional<std::string> port;
  } cases[] = {
      {"ssh://ann@gate:2200", "ann", "gate", "2200"},
      {"bob@gate", "bob", "gate", std::nullopt},
      {"a@b@gate:22", "a@b", "gate", "22"},
      {"[fe80::1]:2222", std::nullopt, "fe80::1", "2222"},
      {"[fe80::1]", std::nullopt, "fe80::1", std::nullopt},
      {"fe80::1", std::nullopt, "fe80::1", std::nullopt},
      {"gate:", std::nullopt, "gate", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto hop = parse_jump_hop(c.text);
    ASSERT_TRUE(hop);
    EXPECT_EQ(hop->user, c.user);
    EXPECT_EQ(hop->host, c.host);
    EXPECT_EQ(hop->port, c.port);
  }
}

TEST(TargetResolution, AFirstHopKeepsItsOwnJumpAndTheLastIsReachedThroughIt) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config",
            "Host t\n  ProxyJump a,b\nHost a\n  ProxyJump z\nHost b\n  ProxyJump ignored\n");
  SecretCache secrets;
  const auto target = resolve(dir, "t", secrets);
  ASSERT_TRUE(target);
  std::vector<std::string> chain;
  for (auto* hop = target->jump.get(); hop != nullptr; hop = hop->jump.get()) chain.push_back(hop->host);
  EXPECT_EQ(chain, (std::vector<std::string>{"b", "a", "z"}));
  EXPECT_EQ(target->connect_timeout, std::chrono::seconds(15));
  EXPECT_EQ(target->jump->connect_timeout, std::chrono::seconds(15));
  EXPECT_EQ(target->name, "t");
}

// Each hop keeps alive by its own host's settings; one the configuration says nothing of gets
// the client's 30 s and 3, a count without an interval keeps the interval's default.
TEST(TargetResolution, KeepalivesFollowEachHopsOwnSettings) {
  using std::chrono::seconds;
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config",
            "Host t\n  ServerAliveInterval 5\n  ServerAliveCountMax 2\n  ProxyJump j,k\n"
            "Host j\n  ServerAliveInterval 0\nHost k\n  ServerAliveCountMax 1\n");
  SecretCache secrets;
  const auto target = resolve(dir, "t", secrets);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->keepalive, (ssh_client::KeepaliveSettings{seconds(5), 2}));
  ASSERT_TRUE(target->jump && target->jump->jump);
  EXPECT_EQ(target->jump->keepalive, (ssh_client::KeepaliveSettings{seconds(30), 1}));
  EXPECT_EQ(target->jump->jump->keepalive, (ssh_client::KeepaliveSettings{seconds(0), 3}));
  EXPECT_EQ(resolve(dir, "plain", secrets)->keepalive,
            (ssh_client::KeepaliveSettings{seconds(30), 3}));
}

TEST(ServerCatalog, ListsAliasesAndResolvesThemById) {
  vexa::test_support::TempDir dir;
  dir.write(".ssh/config", "Host one two\n  HostName shared\n  User u\nHost one\n  Port 2\nHost *\n");
  auto secrets = std::make_shared<SecretCache>();
  OpenSshConfigCatalog catalog(dir.path() / ".ssh", "me", secrets);
  const auto servers = catalog.list_servers();
  ASSERT_TRUE(servers);
  ASSERT_EQ(servers->size(), 2U);
  EXPECT_EQ((*servers)[0].name, "one");
  EXPECT_EQ((*servers)[0].host, "shared");
  EXPECT_EQ((*servers)[1].name, "two");
  EXPECT_EQ((*servers)[1].id, ssh_client::server_id_of("two"));
  EXPECT_EQ(ssh_client::server_id_of(""), 0xcbf29ce484222325ULL);
  const auto target = catalog.resolve_server((*servers)[1].id);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->host, "shared");
  EXPECT_EQ(catalog.resolve_server(12345).error(), "This server is no longer available.");
  EXPECT_EQ(catalog.capabilities(), (SshCatalogCapabilities{true, false, true, true}));
  MissingServerCatalog missing;
  EXPECT_EQ(missing.list_servers().error(), "SSH servers are not initialized");
}

TEST(ServerCatalog, ServerFormChecksInOrder) {
  const auto check = [](std::string name, std::string host, std::string user, std::uint16_t port) {
    ServerProfile form;
    form.name = std::move(name);
    form.host = std::move(host);
    form.user = std::move(user);
    form.port = port;
    return validate_server_profile(std::move(form));
  };
  EXPECT_EQ(check(" ", "h", "u", 0).error(), "Enter a name for the server.");
  EXPECT_EQ(check("n", "", "u", 22).error(), "Add the host to the address, as user@host.");
  EXPECT_EQ(check("n", "h", "u", 0).error(), "The port can't be 0.");
  EXPECT_EQ(check("n", "h\x7F", "u", 22).error(), "Control characters are not allowed");
  EXPECT_EQ(check("n", "h", " ", 22).error(), "Add the user to the address, as user@host.");
  const auto ok = check(" name ", " host ", " user ", 22);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name, "name");
  EXPECT_EQ(ok->host, "host");
}

}  // namespace
}  // namespace vexa::transport
