// The key store over a ~/.ssh in a temporary home, checked against OpenSSH's own tools as the
// peer: ssh-keygen reads what the store writes, and sshd accepts a key the store made.
#include "transport/openssh_key_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/regular_file.h"
#include "base/testing/commands.h"
#include "base/text.h"
#include "ssh_client/testing/run_async.h"
#include "ssh_client/testing/sshd.h"
#include "ssh_client/text_rules.h"
#include "transport/ssh_services.h"
#include "transport/ssh_sign_in.h"

namespace vexa::transport {
namespace {

namespace fs = std::filesystem;
using base::TextId;
using ssh_client::KeyAlgorithm;
using test_support::make_key;
using test_support::run;
using test_support::run_command;

std::string file_text(const fs::path& path) {
  return base::read_regular_file(path, 1 << 20).value_or("");
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// "type base64" of a public line, without its comment.
std::string key_words(std::string_view line) {
  const auto words = ssh_client::split_white_space(line);
  return words.size() < 2 ? std::string() : std::string(words[0]) + " " + std::string(words[1]);
}

std::string openssh_fingerprint(const fs::path& key) {
  const std::string listed = run_command("ssh-keygen -l -E sha256 -f '" + key.string() + "'");
  const auto words = ssh_client::split_white_space(listed);
  return words.size() < 2 ? std::string() : std::string(words[1]);
}

std::string exists_text(const std::string& name, const fs::path& folder) {
  return base::text_format(TextId::SshKeyExists, {{"name", name}, {"folder", folder.string()}});
}

class OpenSshKeyStoreTest : public testing::Test {
 protected:
  fs::path ssh() const { return home_.path() / ".ssh"; }
  std::string read(const std::string& name) const { return file_text(ssh() / name); }

  test_support::TempDir home_;
  OpenSshKeyStore store_{home_.path() / ".ssh", "ann@box"};
};

TEST_F(OpenSshKeyStoreTest, GeneratedKeysAreOpenSshFilesThatSshKeygenReads) {
  const mode_t old_mask = ::umask(077);
  struct Case {
    KeyAlgorithm algorithm;
    std::string name;
    std::string type;
  };
  for (const Case& c : {Case{KeyAlgorithm::Ed25519, "ed25519", "ssh-ed25519"},
                        Case{KeyAlgorithm::Rsa4096, "rsa", "ssh-rsa"}}) {
    SCOPED_TRACE(c.name);
    auto row = store_.generate_key(c.name, c.algorithm);
    ASSERT_TRUE(row) << row.error();
    EXPECT_EQ(mode_of(ssh()), 0700u);
    EXPECT_EQ(mode_of(ssh() / c.name), 0600u);
    EXPECT_EQ(mode_of(ssh() / (c.name + ".pub")), 0644u);
    EXPECT_TRUE(read(c.name).starts_with("-----BEGIN OPENSSH PRIVATE KEY-----\n"));
    const std::string pub = read(c.name + ".pub");
    EXPECT_TRUE(pub.starts_with(c.type + " ")) << pub;
    EXPECT_TRUE(pub.ends_with(" ann@box\n")) << pub;
    EXPECT_EQ(key_words(run_command("ssh-keygen -y -f '" + (ssh() / c.name).string() + "'")),
              key_words(pub));
    if (c.algorithm == KeyAlgorithm::Rsa4096) {
      EXPECT_NE(run_command("ssh-keygen -l -f '" + (ssh() / c.name).string() + "'").find("4096 "),
                std::string::npos);
    }
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(row->key_type, c.type);
    EXPECT_EQ(row->detail, "No passphrase, " + openssh_fingerprint(ssh() / c.name));
    EXPECT_EQ(row->id, key_id_of(c.name));
  }
  ::umask(old_mask);
  auto listed = store_.list_keys();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].name, "ed25519");
  EXPECT_EQ((*listed)[1].name, "rsa");
  // Only the key files and their .pub: no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(ssh()), fs::directory_iterator()), 4);
}

TEST_F(OpenSshKeyStoreTest, GenerateAndImportNeverReplaceAFileOrWriteThroughALink) {
  test_support::TempDir outside;
  const fs::path target = outside.write("target", "keep");
  fs::create_directories(ssh());
  fs::create_symlink(target, ssh() / "linked");
  fs::create_symlink(outside.path() / "missing", ssh() / "dangling");
  home_.write(".ssh/only.pub", "ssh-ed25519 AAAA old\n");
  home_.write(".ssh/plain", "not a key");
  const auto source = test_support::make_key(outside.path(), "source");
  for (const std::string name : {"linked", "dangling", "only", "plain"}) {
    SCOPED_TRACE(name);
    const std::string taken = name == "only" ? "only.pub" : name;
    EXPECT_EQ(store_.generate_key(name, KeyAlgorithm::Ed25519).error(), exists_text(taken, ssh()));
    EXPECT_EQ(store_.import_key(name, file_text(source), "").error(), exists_text(taken, ssh()));
  }
  EXPECT_EQ(file_text(target), "keep");
  EXPECT_FALSE(fs::exists(outside.path() / "missing"));
  EXPECT_EQ(read("only.pub"), "ssh-ed25519 AAAA old\n");
  EXPECT_EQ(read("plain"), "not a key");
  EXPECT_FALSE(fs::exists(ssh() / "plain.pub"));
}

TEST_F(OpenSshKeyStoreTest, ImportWritesTheKeyAndItsPublicHalf) {
  test_support::TempDir source;
  const auto plain = test_support::make_key(source.path(), "plain");
  const auto locked = test_support::make_key(source.path(), "locked", "rsa", "pass phrase");
  source.write("pass", "pass phrase\n");
  const auto ppk = [&](const fs::path& key, bool encrypted) {
    const fs::path out = key.string() + ".ppk";
    const std::string pass = encrypted ? (source.path() / "pass").string() : "/dev/null";
    EXPECT_EQ(run("puttygen '" + key.string() + "' -O private -o '" + out.string() +
                  "' --old-passphrase " + pass + " --new-passphrase " + pass + " >/dev/null 2>&1"),
              0);
    return file_text(out);
  };
  struct Case {
    std::string name;
    std::string text;
    std::string passphrase;
    fs::path original;
    bool kept_as_given;  // else rewritten in OpenSSH's format
  };
  const Case cases[] = {
      {"openssh", file_text(plain), "", plain, true},
      {"openssh-locked", file_text(locked), "pass phrase", locked, true},
      {"putty", ppk(plain, false), "", plain, false},
      {"putty-locked", ppk(locked, true), "pass phrase", locked, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = store_.import_key(c.name, c.text, c.passphrase);
    ASSERT_TRUE(row) << row.error();
    EXPECT_EQ(mode_of(ssh() / c.name), 0600u);
    EXPECT_EQ(mode_of(ssh() / (c.name + ".pub")), 0644u);
    EXPECT_EQ(key_words(read(c.name + ".pub")), key_words(test_support::public_line(c.original)));
    EXPECT_EQ(row->detail, (c.passphrase.empty() ? "No passphrase, " : "With passphrase, ") +
                               openssh_fingerprint(c.original));
    if (c.kept_as_given) {
      EXPECT_EQ(read(c.name), c.text);
    } else {
      EXPECT_EQ(key_words(run_command("ssh-keygen -y -f '" + (ssh() / c.name).string() + "'")),
                key_words(test_support::public_line(c.original)));
    }
  }

  const std::string unusable = base::text_string(TextId::SshKeyNameUnusable);
  struct Refusal {
    std::string name;
    std::string text;
    std::string passphrase;
    std::string error;
  };
  const Refusal refusals[] = {
      {"", file_text(plain), "", base::text_string(TextId::SshKeyNameMissing)},
      {"a/b", file_text(plain), "", unusable},
      {"..", file_text(plain), "", unusable},
      {".hidden", file_text(plain), "", unusable},
      {"key.pub", file_text(plain), "", unusable},
      {"tab\tname", file_text(plain), "", unusable},
      {"junk", "not a key", "", "Could not read key"},
      {"no-pass", file_text(locked), "", "The key is encrypted"},
      {"wrong-pass", file_text(locked), "wrong", "The passphrase does not open the key"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(store_.import_key(r.name, r.text, r.passphrase).error(), r.error);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(ssh()), fs::directory_iterator()), 8);
}

TEST_F(OpenSshKeyStoreTest, KeyStatusTellsWhatAPasteIs) {
  test_support::TempDir source;
  const auto plain = test_support::make_key(source.path(), "plain");
  const auto locked = test_support::make_key(source.path(), "locked", "ed25519", "secret");
  struct Case {
    std::string text;
    std::string passphrase;
    KeyStatus status;
  };
  const Case cases[] = {
      {" \n", "", KeyStatus::NotSet},
      {test_support::public_line(plain), "", KeyStatus::PublicKey},
      {file_text(plain), "", KeyStatus::Valid},
      {file_text(locked), "", KeyStatus::NeedsPassphrase},
      {file_text(locked), "wrong", KeyStatus::NeedsPassphrase},
      {file_text(locked), "secret", KeyStatus::Valid},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n", "",
       KeyStatus::Invalid},
  };
  for (const Case& c : cases)
    EXPECT_EQ(store_.key_status(c.text, c.passphrase), c.status) << c.text;
}

TEST_F(OpenSshKeyStoreTest, ListsTheKeysSignInUsesAndPassesOverJunk) {
  fs::create_directories(ssh());
  make_key(ssh(), "id_ed25519");
  // A default identity is listed without its .pub; its public half is in the key file.
  const std::string rsa_public =
      test_support::public_line(make_key(ssh(), "id_rsa", "rsa", "secret"));
  fs::remove(ssh() / "id_rsa.pub");
  make_key(ssh(), "work", "ecdsa");
  make_key(ssh(), "orphan");
  fs::remove(ssh() / "orphan.pub");  // neither a default name nor a .pub: sign-in does not use it
  home_.write(".ssh/config", "Host x\n");
  home_.write(".ssh/known_hosts", "");
  home_.write(".ssh/junk", "hello");
  home_.write(".ssh/junk.pub", "ssh-ed25519 AAAA\n");
  home_.write(".ssh/big", std::string("-----BEGIN OPENSSH PRIVATE KEY-----\n") +
                              std::string(kKeyStoreFileLimit, 'A'));
  home_.write(".ssh/big.pub", "");
  fs::create_directory(ssh() / "id_dsa");
  ASSERT_EQ(::mkfifo((ssh() / "id_ecdsa").c_str(), 0600), 0);

  auto rows = store_.list_keys();
  ASSERT_TRUE(rows) << rows.error();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].name, "id_ed25519");
  EXPECT_EQ((*rows)[0].key_type, "ssh-ed25519");
  EXPECT_EQ((*rows)[0].detail, "No passphrase, " + openssh_fingerprint(ssh() / "id_ed25519.pub"));
  EXPECT_EQ((*rows)[1].name, "id_rsa");
  EXPECT_EQ((*rows)[1].key_type, "ssh-rsa");
  EXPECT_EQ((*rows)[1].detail, "With passphrase, " + openssh_fingerprint(ssh() / "id_rsa"));
  EXPECT_EQ((*rows)[2].name, "work");
  EXPECT_EQ((*rows)[2].key_type, "ecdsa-sha2-nistp256");

  auto derived = store_.public_key((*rows)[1].id);
  ASSERT_TRUE(derived) << derived.error();
  EXPECT_EQ(key_words(*derived), key_words(rsa_public));
  EXPECT_EQ(store_.public_key((*rows)[2].id).value(), test_support::public_line(ssh() / "work"));

  // A missing folder lists nothing.
  EXPECT_TRUE(OpenSshKeyStore(home_.path() / "nowhere", "").list_keys().value().empty());
}

TEST_F(OpenSshKeyStoreTest, RenameAndDeleteMoveBothFiles) {
  fs::create_directories(ssh());
  make_key(ssh(), "work");
  make_key(ssh(), "id_ed25519");
  const std::string work_public = test_support::public_line(ssh() / "work");
  const std::uint64_t work = key_id_of("work");

  EXPECT_EQ(store_.rename_key(work, "id_ed25519").error(), exists_text("id_ed25519", ssh()));
  EXPECT_EQ(store_.rename_key(work, "../x").error(), base::text_string(TextId::SshKeyNameUnusable));
  ASSERT_TRUE(store_.rename_key(work, "laptop"));
  EXPECT_FALSE(fs::exists(ssh() / "work"));
  EXPECT_FALSE(fs::exists(ssh() / "work.pub"));
  EXPECT_EQ(mode_of(ssh() / "laptop"), 0600u);
  EXPECT_EQ(store_.public_key(key_id_of("laptop")).value(), work_public);
  const std::string gone = base::text_format(TextId::SshKeyGone, {{"folder", ssh().string()}});
  EXPECT_EQ(store_.rename_key(work, "again").error(), gone);
  EXPECT_EQ(store_.public_key(work).error(), gone);

  // A default identity without a .pub gets one under its new name, so that it stays listed.
  fs::remove(ssh() / "id_ed25519.pub");
  ASSERT_TRUE(store_.rename_key(key_id_of("id_ed25519"), "old-default"));
  EXPECT_TRUE(fs::exists(ssh() / "old-default.pub"));

  EXPECT_EQ(store_.delete_key(key_id_of("laptop")).value(), true);
  EXPECT_FALSE(fs::exists(ssh() / "laptop"));
  EXPECT_FALSE(fs::exists(ssh() / "laptop.pub"));
  EXPECT_EQ(store_.delete_key(key_id_of("laptop")).value(), false);
  auto rows = store_.list_keys();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].name, "old-default");
}

// sshd accepts the keys the store makes, read by sign-in from ~/.ssh as IdentityFile names them.
TEST(OpenSshKeyStoreSignIn, SignsInWithAGeneratedKey) {
  for (const KeyAlgorithm algorithm : {KeyAlgorithm::Ed25519, KeyAlgorithm::Rsa4096}) {
    test_support::Sshd server;
    ASSERT_TRUE(server.running());
    test_support::TempDir home;
    auto services = SshServices::create_with_home(home.path(), "root", nullptr);
    ASSERT_NE(services->key_store(), nullptr);
    auto row = services->key_store()->generate_key("made", algorithm);
    ASSERT_TRUE(row) << row.error();
    // Only the new key is authorised.
    std::ofstream(server.dir() / "authorized_keys", std::ios::trunc)
        << file_text(home.path() / ".ssh/made.pub");
    home.write(".ssh/known_hosts", server.known_hosts_line() + "\n");
    home.write(".ssh/config",
               "Host made\n  HostName 127.0.0.1\n  Port " + std::to_string(server.port()) +
                   "\n  User root\n  IdentitiesOnly yes\n  IdentityFile ~/.ssh/made\n");
    auto target = services->catalog().resolve_server(ssh_client::server_id_of("made"));
    ASSERT_TRUE(target) << target.error();
    // The connection ends inside the coroutine, while its io_context still runs.
    const std::string error =
        test_support::run_async([](std::shared_ptr<SshServices> hub,
                                   ssh_client::SshTarget plan) -> asio::awaitable<std::string> {
          auto connection = co_await connect_and_authenticate(std::move(hub), plan);
          co_return connection ? std::string() : ssh_client::ssh_error_text(connection.error());
        }(services, std::move(*target)));
    EXPECT_EQ(error, "") << server.log();
  }
}

}  // namespace
}  // namespace vexa::transport
