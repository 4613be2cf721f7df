// The known-hosts store on files written here and by ssh-keygen: verdicts (hashed names,
// markers, ports, letter case), rewrites that keep what they do not own, and typed entries.
#include "transport/known_hosts.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "base/base64.h"
#include "ssh_client/key_blob.h"
#include "base/testing/temp_dir.h"

namespace vexa::transport {
namespace {

using ssh_client::HostKeyChanged;
using ssh_client::HostKeyUnknown;
using ssh_client::SshHostKeyPrompt;

// A syntactically valid key blob of the type, told apart by `seed`, in Base64.
std::string key(std::string_view type, char seed) {
  std::string blob;
  const auto put = [&](std::string_view s) {
    const auto n = static_cast<std::uint32_t>(s.size());
    blob += static_cast<char>(n >> 24), blob += static_cast<char>(n >> 16);
    blob += static_cast<char>(n >> 8), blob += static_cast<char>(n);
    blob += s;
  };
  put(type);
  put(std::string(32, seed));
  return base::base64_encode(blob);
}

std::string fingerprint(const std::string& base64) {
  return ssh_client::sha256_fingerprint(*base::base64_decode(base64, base::Base64Rules::Strict)).value();
}

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A hashed name as ssh-keygen -H writes it.
std::string hashed(std::string_view name, std::string_view salt) {
  return "|1|" + base::base64_encode(salt) + "|" +
         base::base64_encode(ssh_client::hmac_sha1(salt, name).value());
}

class KnownHostsTest : public testing::Test {
 protected:
  std::filesystem::path file() const { return dir_.path() / ".ssh" / "known_hosts"; }
  void write(std::string_view text) const { dir_.write(".ssh/known_hosts", text); }
  std::expected<HostKeyVerdict, std::string> check(std::string_view host, std::uint16_t port,
                                                   std::string_view type, const std::string& k) {
    return store_.check_host_key(host, port, "u@" + std::string(host) + ":" + std::to_string(port), type,
                                 fingerprint(k), k);
  }
  vexa::test_support::TempDir dir_;
  KnownHostsFile store_{dir_.path() / ".ssh" / "known_hosts"};
};

const std::string kEd1 = key("ssh-ed25519", 'a');
const std::string kEd2 = key("ssh-ed25519", 'b');
const std::string kEd3 = key("ssh-ed25519", 'c');
const std::string kEc = key("ecdsa-sha2-nistp256", 'd');

TEST_F(KnownHostsTest, VerdictsForPlainHashedAndBracketedNames) {
  write("# comment\n"
        "alpha,10.0.0.1 ssh-ed25519 " + kEd1 + " note\n" +
        hashed("beta", "salt-one-twenty!") + " ssh-ed25519 " + kEd2 + "\n" +
        hashed("[gamma]:2222", "another-salt-xyz") + " ssh-ed25519 " + kEd3 + "\n"
        "[delta]:2222 ssh-ed25519 " + kEd1 + "\n"
        "@cert-authority * ssh-ed25519 " + kEd3 + "\n");
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("alpha", 22, "ssh-ed25519", kEd1)));
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check(" ALPHA ", 22, "ssh-ed25519", kEd1)));
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("beta", 22, "ssh-ed25519", kEd2)));
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("gamma", 2222, "ssh-ed25519", kEd3)));
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("delta", 2222, "ssh-ed25519", kEd1)));
  // A plain name is port 22 only, and a certificate authority line trusts no plain key.
  const auto other_port = check("alpha", 2222, "ssh-ed25519", kEd1);
  EXPECT_EQ(std::get<SshHostKeyPrompt>(*other_port).kind, ssh_client::SshHostKeyPromptKind{HostKeyUnknown{}});
  EXPECT_TRUE(std::holds_alternative<SshHostKeyPrompt>(*check("epsilon", 22, "ssh-ed25519", kEd3)));
}

TEST_F(KnownHostsTest, ChangedOnlyForTheSameKeyTypeAndTheLaterLineIsReported) {
  write("host ssh-ed25519 " + kEd1 + "\nhost ssh-ed25519 " + kEd2 + "\n");
  const auto changed = std::get<SshHostKeyPrompt>(*check("host", 22, "ssh-ed25519", kEd3));
  EXPECT_EQ(changed.kind, (ssh_client::SshHostKeyPromptKind{HostKeyChanged{"ssh-ed25519", fingerprint(kEd2)}}));
  EXPECT_EQ(changed.host, "host");
  EXPECT_EQ(changed.public_key, kEd3);
  const auto other_type = std::get<SshHostKeyPrompt>(*check("host", 22, "ecdsa-sha2-nistp256", kEc));
  EXPECT_EQ(other_type.kind, ssh_client::SshHostKeyPromptKind{HostKeyUnknown{}});
}

TEST_F(KnownHostsTest, ARevokedKeyIsRefusedWhereverItsLineStands) {
  for (const std::string& text :
       {"host ssh-ed25519 " + kEd1 + "\n@revoked other ssh-ed25519 " + kEd1 + "\n",
        "@revoked * ssh-ed25519 " + kEd1 + "\nhost ssh-ed25519 " + kEd1 + "\n"}) {
    write(text);
    const auto verdict = check("host", 22, "ssh-ed25519", kEd1);
    ASSERT_FALSE(verdict);
    EXPECT_EQ(verdict.error(), "the key of u@host:22 has been revoked");
  }
}

TEST_F(KnownHostsTest, TrustingAChangedKeyReplacesItInOneWriteAndKeepsOtherLines) {
  write("# mine\r\nhost ssh-ed25519 " + kEd1 + "\r\nhost,other ssh-ed25519 " + kEd1 + "\r\n" +
        hashed("host", "0123456789abcdef") + " ssh-ed25519 " + kEd1 + "\r\nbroken line\r\n"
        "host ecdsa-sha2-nistp256 " + kEc);
  const auto prompt = std::get<SshHostKeyPrompt>(*check("host", 22, "ssh-ed25519", kEd2));
  ASSERT_TRUE(store_.trust_host_key(prompt));
  EXPECT_EQ(read(file()), "# mine\nhost,other ssh-ed25519 " + kEd1 + "\nbroken line\nhost ecdsa-sha2-nistp256 " +
                              kEc + "\nhost ssh-ed25519 " + kEd2 + "\n");
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("host", 22, "ssh-ed25519", kEd2)));
}

TEST_F(KnownHostsTest, AppendingKeepsLineEndingsAndAddsTheMissingNewline) {
  write("a ssh-ed25519 " + kEd1 + "\r\nb ssh-ed25519 " + kEd1);
  const auto prompt = std::get<SshHostKeyPrompt>(*check("new", 2200, "ssh-ed25519", kEd2));
  ASSERT_TRUE(store_.trust_host_key(prompt));
  EXPECT_EQ(read(file()), "a ssh-ed25519 " + kEd1 + "\r\nb ssh-ed25519 " + kEd1 + "\n[new]:2200 ssh-ed25519 " +
                              kEd2 + "\n");
  std::filesystem::remove(file());
  ASSERT_TRUE(store_.trust_host_key(prompt));  // a missing file is created
  EXPECT_EQ(read(file()), "[new]:2200 ssh-ed25519 " + kEd2 + "\n");
}

TEST_F(KnownHostsTest, TypedEntriesAreCheckedLineByLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "Set a known host entry first"},
      {"host", "Known host entry is missing the key type"},
      {"host ssh-ed25519", "Known host entry is missing the public key"},
      {"@revoked host ssh-ed25519 " + kEd1, "Marked known host entries cannot be added manually"},
      {hashed("h", "s") + " ssh-ed25519 " + kEd1, "Hashed known host entries cannot be added manually"},
      {"[host:22 ssh-ed25519 " + kEd1, "Known host entry has an invalid bracketed host"},
      {"[]:22 ssh-ed25519 " + kEd1, "Known host entry is missing the host"},
      {"[host]:0 ssh-ed25519 " + kEd1, "Known host entry has an invalid port"},
      {"[host]:x ssh-ed25519 " + kEd1, "Known host entry has an invalid port"},
      {"a,,b ssh-ed25519 " + kEd1, "Known host entry is missing the host"},
      {"host ssh-ed25519 not*base64", "Known host entry has an invalid public key"},
      {"host rsa-sha2-256 " + key("ssh-rsa", 'r'), "Known host key type does not match the public key"},
      // A paste of several lines writes nothing when one of them is wrong.
      {"good ssh-ed25519 " + kEd1 + "\nbad ssh-ed25519", "Known host entry is missing the public key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto added = store_.add_known_host(c.text);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(file()));
  const auto added = store_.add_known_host("  Host.Example,[h2]:2022 ssh-ed25519 " + kEd1 + " my laptop  ");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->host, "host.example");
  EXPECT_EQ(read(file()), "Host.Example,[h2]:2022 ssh-ed25519 " + kEd1 + " my laptop\n");
  const auto listed = store_.list_known_hosts();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2U);
  EXPECT_EQ(host_port_label((*listed)[1]), "h2:2022");
}

TEST_F(KnownHostsTest, ForgetRemovesOnlyLinesThatNameNothingElse) {
  write("h ssh-ed25519 " + kEd1 + "\nh,k ssh-ed25519 " + kEd1 + "\nh ecdsa-sha2-nistp256 " + kEc + "\n");
  EXPECT_EQ(store_.forget_known_host("H", 22, "ssh-ed25519"), true);
  EXPECT_EQ(read(file()), "h,k ssh-ed25519 " + kEd1 + "\nh ecdsa-sha2-nistp256 " + kEc + "\n");
  EXPECT_EQ(store_.forget_known_host("h", 2222, "ssh-ed25519"), false);
}

TEST_F(KnownHostsTest, UnreadableFilesAndAMissingHomeAreErrors) {
  write("h ssh-ed25519 " + kEd1 + " caf\xe9\n");
  const auto verdict = check("h", 22, "ssh-ed25519", kEd1);
  ASSERT_FALSE(verdict);
  EXPECT_TRUE(verdict.error().starts_with("failed to read "));
  MissingKnownHostStore missing;
  EXPECT_EQ(missing.list_known_hosts().error(), "SSH known host store is not initialized");
}

// A FIFO or a device in the file's place is refused at once: not waited on in open(), nor read
// without end. The listing runs on a thread of its own so that a failing run fails, not hangs.
TEST_F(KnownHostsTest, AFifoOrADeviceInItsPlaceIsRefusedAtOnce) {
  std::filesystem::create_directories(file().parent_path());
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "link to /dev/zero");
    std::filesystem::remove(file());
    if (fifo) {
      ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", file());
    }
    auto store = std::make_shared<KnownHostsFile>(file());
    auto result =
        std::make_shared<std::promise<std::expected<std::vector<KnownHostEntry>, std::string>>>();
    auto listed = result->get_future();
    std::thread([store, result] { result->set_value(store->list_known_hosts()); }).detach();
    ASSERT_EQ(listed.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the reading did not return";
    const auto entries = listed.get();
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error(), "failed to read " + file().string() + ": it is not a regular file");
  }
}

TEST(KnownHostHelpers, PastesThatAreNotEntries) {
  EXPECT_TRUE(looks_like_private_key("  -----BEGIN OPENSSH PRIVATE KEY-----\nabc"));
  EXPECT_FALSE(looks_like_private_key("-----BEGIN PUBLIC KEY-----"));
  EXPECT_TRUE(is_bare_public_key("ssh-ed25519 " + kEd1 + " me@laptop"));
  EXPECT_FALSE(is_bare_public_key("host ssh-ed25519 " + kEd1));
}

}  // namespace
}  // namespace vexa::transport
