// The catalog's own servers in a temporary home: the Include it adds to the user's config (once,
// keeping every other byte and the file's mode), the block it writes and reads back, and what it
// refuses to write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "base/regular_file.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/ssh_target.h"
#include "transport/saved_server_file.h"
#include "transport/secret_store.h"
#include "transport/server_catalog.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) { return base::read_regular_file(path, 1 << 20).value_or(""); }

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

ServerProfile profile(std::string name, std::string host = "h.test", std::string user = "ann") {
  ServerProfile form;
  form.name = std::move(name);
  form.host = std::move(host);
  form.user = std::move(user);
  return form;
}

class SavedServers : public testing::Test {
 protected:
  fs::path ssh() const { return home_.path() / ".ssh"; }
  fs::path config() const { return ssh() / "config"; }
  fs::path servers() const { return ssh() / "vexa_servers"; }
  std::string include_lines(std::string_view end = "\n") const {
    return "# Added by vexa: the servers saved in it" + std::string(end) + "Include " + servers().string() +
           std::string(end);
  }

  vexa::test_support::TempDir home_;
  OpenSshConfigCatalog catalog_{home_.path() / ".ssh", "me", std::make_shared<SecretCache>()};
};

TEST_F(SavedServers, CreatesTheFolderAndFilesPrivately) {
  ASSERT_TRUE(catalog_.save_server(profile("web")));
  EXPECT_EQ(mode_of(ssh()), 0700U);
  EXPECT_EQ(mode_of(config()), 0600U);
  EXPECT_EQ(mode_of(servers()), 0600U);
  EXPECT_EQ(read(config()), include_lines());
  EXPECT_TRUE(catalog_.capabilities()[0]);
}

TEST_F(SavedServers, AddsTheIncludeOnceAndKeepsTheUsersBytes) {
  struct Case {
    std::string config;
    bool already;  // includes the file already: left as it is
  };
  const std::vector<Case> cases = {
      {"Host old\r\n  HostName o.test\r\n# note\r\n", false},
      {"Host old\n  Port 2", false},
      {"Include other/*\n\n# keep   spacing \t\nHost old\n", false},
      {"", false},
      {"Include vexa_servers\r\nHost old", true},
      {"  include  ~/.ssh/vexa_servers\n", true},
      {"Include=\"" + servers().string() + "\"\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    home_.write(".ssh/config", c.config);
    ::chmod(config().c_str(), 0640);
    fs::remove(servers());
    ASSERT_TRUE(catalog_.save_server(profile("web")));
    const std::string end = c.config.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    EXPECT_EQ(read(config()), c.already ? c.config : include_lines(end) + c.config);
    EXPECT_EQ(mode_of(config()), 0640U);
    const std::string once = read(config());
    ASSERT_TRUE(catalog_.save_server(profile("db")));
    EXPECT_EQ(read(config()), once);
  }
}

TEST_F(SavedServers, EditsASymlinkedConfigAtItsTarget) {
  const fs::path target = home_.write("dotfiles/ssh_config", "Host old\n");
  fs::create_directories(ssh());
  fs::create_symlink(target, config());
  ASSERT_TRUE(catalog_.save_server(profile("web")));
  EXPECT_TRUE(fs::is_symlink(config()));
  EXPECT_EQ(read(target), include_lines() + "Host old\n");
}

TEST_F(SavedServers, SavesLoadsListsAndRemovesItsOwnServers) {
  home_.write(".ssh/config", "Host gate\n  HostName g.test\n");
  ServerProfile web = profile(" web ", "w.test", "ann");
  web.port = 2222;
  web.sign_in = SignInChoice::Key;
  web.key_path = "~/keys/my key%1";
  web.jump_server = ssh_client::server_id_of("gate");
  ASSERT_TRUE(catalog_.save_server(std::move(web)));
  ServerProfile db = profile("db");
  db.sign_in = SignInChoice::Password;
  ASSERT_TRUE(catalog_.save_server(std::move(db)));

  const auto listed = catalog_.list_servers();
  ASSERT_TRUE(listed);
  std::vector<std::string> names;
  for (const auto& entry : *listed) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"web", "db", "gate"}));

  const auto loaded = catalog_.load_server(ssh_client::server_id_of("web"));
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->host, "w.test");
  EXPECT_EQ(loaded->user, "ann");
  EXPECT_EQ(loaded->port, 2222);
  EXPECT_EQ(loaded->sign_in, SignInChoice::Key);
  EXPECT_EQ(loaded->key_path, "~/keys/my key%1");
  EXPECT_EQ(loaded->jump_server, ssh_client::server_id_of("gate"));
  EXPECT_EQ(catalog_.load_server(ssh_client::server_id_of("db"))->sign_in, SignInChoice::Password);

  // A save of the same name replaces its block; the other stays as written.
  ASSERT_TRUE(catalog_.save_server(profile("web", "w2.test")));
  EXPECT_EQ(catalog_.load_server(ssh_client::server_id_of("web"))->host, "w2.test");
  EXPECT_EQ(catalog_.resolve_server(ssh_client::server_id_of("web"))->host, "w2.test");

  ASSERT_TRUE(catalog_.remove_server(ssh_client::server_id_of("web")));
  EXPECT_EQ(catalog_.load_server(ssh_client::server_id_of("web")).error(), "This server is no longer available.");
  EXPECT_EQ(catalog_.load_server(ssh_client::server_id_of("db"))->host, "h.test");
}

TEST_F(SavedServers, LeavesTheUsersOwnServersAlone) {
  const std::string own = "Host mine\n  HostName m.test\n";
  home_.write(".ssh/config", own);
  const std::string refusal = "mine is set up in " + config().string() + ". Change it there.";
  const std::uint64_t id = ssh_client::server_id_of("mine");
  EXPECT_EQ(catalog_.load_server(id).error(), refusal);
  EXPECT_EQ(catalog_.remove_server(id).error(), refusal);
  EXPECT_EQ(catalog_.save_server(profile("mine")).error(), refusal);
  EXPECT_EQ(read(config()), own);
  EXPECT_FALSE(fs::exists(servers()));
}

TEST_F(SavedServers, RefusesWhatSshWouldReadOtherwise) {
  const std::string name = "A server name can't hold spaces or any of * ? ! , # ' \" \\ and can't start with -.";
  const std::string address = "The host and user can't hold spaces or any of # % ' \" \\ and can't start with -.";
  const std::string key = "The key path can't start with - or name an environment variable.";
  const std::string control = "Control characters are not allowed";
  struct Case {
    std::string name, host, user, key_path, jump, error;
  };
  const std::vector<Case> cases = {
      {"we*b", "h", "u", "", "", name},
      {"w?b", "h", "u", "", "", name},
      {"!web", "h", "u", "", "", name},
      {"a b", "h", "u", "", "", name},
      {"a\u00a0b", "h", "u", "", "", name},
      {"-web", "h", "u", "", "", name},
      {"a,b", "h", "u", "", "", name},
      {"web", "-oProxyCommand=touch x", "u", "", "", address},
      {"web", "h.test\nProxyCommand x", "u", "", "", control},
      {"web", "h%h", "u", "", "", address},
      {"web", "h\"x", "u", "", "", address},
      {"web", "h", "a nn", "", "", address},
      {"web", "h", "-l", "", "", address},
      {"web", "h", "u", "-i", "", key},
      {"web", "h", "u", "${HOME}/k", "", key},
      {"web", "h", "u", "k\nProxyCommand x", "", control},
      {"web", "h", "u", "", "nowhere", "The server it goes through is no longer saved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "|" + c.host + "|" + c.user + "|" + c.key_path);
    ServerProfile form = profile(c.name, c.host, c.user);
    form.key_path = c.key_path;
    if (!c.jump.empty()) form.jump_server = ssh_client::server_id_of(c.jump);
    const auto saved = catalog_.save_server(std::move(form));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), c.error);
  }
  EXPECT_FALSE(fs::exists(ssh()));
}

// The desktop's secret service, in memory.
class MemoryStore : public SecretStore {
 public:
  std::expected<void, std::string> store(std::string_view alias, const ssh_client::SecretString& secret) override {
    kept_[std::string(alias)] = std::string(secret.view());
    return {};
  }
  std::optional<ssh_client::SecretString> lookup(std::string_view alias) override {
    const auto found = kept_.find(std::string(alias));
    if (found == kept_.end()) return std::nullopt;
    return ssh_client::SecretString(found->second);
  }
  void remove(std::string_view alias) override { kept_.erase(std::string(alias)); }

  std::map<std::string, std::string> kept_;
};

// The password the target of the server signs in with, if any.
std::optional<std::string> sign_in_password(const SshServerCatalog& catalog, std::string_view alias) {
  auto target = catalog.resolve_server(ssh_client::server_id_of(alias));
  if (!target) return std::nullopt;
  const auto* sequence = std::get_if<ssh_client::AuthSequence>(&target->auth.kind);
  if (sequence == nullptr) return std::nullopt;
  for (const auto& method : sequence->methods) {
    if (const auto* password = std::get_if<ssh_client::AuthPassword>(&method.kind)) {
      return std::string(password->secret.view());
    }
  }
  return std::nullopt;
}

TEST_F(SavedServers, KeepsPasswordsInTheSecretStoreNeverInAFile) {
  auto store = std::make_shared<MemoryStore>();
  const auto catalog_over = [&] {
    auto secrets = std::make_shared<SecretCache>();
    secrets->set_store(store);
    return OpenSshConfigCatalog(ssh(), "me", secrets);
  };
  OpenSshConfigCatalog catalog = catalog_over();
  ServerProfile web = profile("web");
  web.sign_in = SignInChoice::Password;
  web.secret = ssh_client::SecretString("hunter2");
  const auto saved = catalog.save_server(std::move(web));
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->notice);
  EXPECT_EQ(store->kept_, (std::map<std::string, std::string>{{"web", "hunter2"}}));
  EXPECT_EQ(read(servers()).find("hunter2"), std::string::npos);
  // A later run signs in with it; an edit without a password keeps it.
  ASSERT_TRUE(catalog_over().save_server(profile("web", "w2.test")));
  EXPECT_EQ(sign_in_password(catalog_over(), "web"), "hunter2");

  ASSERT_TRUE(catalog.remove_server(ssh_client::server_id_of("web")));
  EXPECT_TRUE(store->kept_.empty());
  EXPECT_EQ(sign_in_password(catalog, "web"), std::nullopt);
}

TEST_F(SavedServers, SavesTheRestWhenNoSecretServiceKeepsThePassword) {
  ServerProfile web = profile("web");
  web.sign_in = SignInChoice::Password;
  web.secret = ssh_client::SecretString("hunter2");
  const auto saved = catalog_.save_server(std::move(web));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->notice,
            "The password can't be kept: no secret service is running. vexa remembers it until it closes.");
  EXPECT_EQ(catalog_.load_server(ssh_client::server_id_of("web"))->host, "h.test");
  EXPECT_EQ(sign_in_password(catalog_, "web"), "hunter2");
  EXPECT_EQ(read(servers()).find("hunter2"), std::string::npos);
}

TEST_F(SavedServers, RefusesAJumpLoop) {
  ASSERT_TRUE(catalog_.save_server(profile("a")));
  ServerProfile b = profile("b");
  b.jump_server = ssh_client::server_id_of("a");
  ASSERT_TRUE(catalog_.save_server(std::move(b)));
  ServerProfile a = profile("a");
  a.jump_server = ssh_client::server_id_of("b");
  EXPECT_EQ(catalog_.save_server(std::move(a)).error(), "A server can't go through itself, even by way of others.");
}

}  // namespace
}  // namespace vexa::transport
