// What the store writes, the OpenSSH tools read, and what ssh-keygen hashes, the store reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "ssh_client/key_blob.h"
#include "ssh_client/text_rules.h"
#include "transport/known_hosts.h"
#include "base/testing/temp_dir.h"

namespace vexa::transport {
namespace {

struct PublicKey {
  std::string type;
  std::string base64;
};

PublicKey generate_key(const vexa::test_support::TempDir& dir, const std::string& type) {
  static int made = 0;
  const auto path = dir.path() / ("key_" + type + std::to_string(++made));
  const std::string command = "ssh-keygen -q -t " + type + " -N '' -f " + path.string() + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path.string() + ".pub");
  std::string line;
  std::getline(in, line);
  const auto words = ssh_client::split_white_space(line);
  return {std::string(words.at(0)), std::string(words.at(1))};
}

ssh_client::SshHostKeyPrompt prompt_for(std::string host, std::uint16_t port, const PublicKey& key) {
  const auto blob = base::base64_decode(key.base64, base::Base64Rules::Strict);
  return {host, port, host, key.type, ssh_client::sha256_fingerprint(*blob).value(), key.base64,
          ssh_client::HostKeyUnknown{}};
}

bool keygen_finds(const std::filesystem::path& file, const std::string& name) {
  const std::string command = "ssh-keygen -F '" + name + "' -f " + file.string() + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(KnownHostsInterop, SshKeygenFindsWhatTheStoreWritesAndTheStoreReadsHashedFiles) {
  vexa::test_support::TempDir dir;
  const auto file = dir.path() / "known_hosts";
  KnownHostsFile store(file);
  const PublicKey ed = generate_key(dir, "ed25519");
  const PublicKey ec = generate_key(dir, "ecdsa");
  const PublicKey rsa = generate_key(dir, "rsa");
  ASSERT_TRUE(store.trust_host_key(prompt_for("alpha.example", 22, ed)));
  ASSERT_TRUE(store.trust_host_key(prompt_for("beta.example", 2222, ec)));
  ASSERT_TRUE(store.trust_host_key(prompt_for("127.0.0.1", 2022, rsa)));
  EXPECT_TRUE(keygen_finds(file, "alpha.example"));
  EXPECT_TRUE(keygen_finds(file, "[beta.example]:2222"));
  EXPECT_TRUE(keygen_finds(file, "[127.0.0.1]:2022"));
  EXPECT_FALSE(keygen_finds(file, "beta.example"));

  ASSERT_EQ(std::system(("ssh-keygen -q -H -f " + file.string() + " >/dev/null 2>&1").c_str()), 0);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_EQ(text.str().find("alpha.example"), std::string::npos) << "ssh-keygen -H hashed nothing";
  const auto check = [&](const char* host, std::uint16_t port, const PublicKey& key) {
    const auto blob = base::base64_decode(key.base64, base::Base64Rules::Strict);
    return store.check_host_key(host, port, host, key.type, ssh_client::sha256_fingerprint(*blob).value(), key.base64);
  };
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("alpha.example", 22, ed)));
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("beta.example", 2222, ec)));
  EXPECT_TRUE(std::holds_alternative<HostKeyTrusted>(*check("127.0.0.1", 2022, rsa)));
  const auto changed = check("alpha.example", 22, generate_key(dir, "ed25519"));
  ASSERT_TRUE(std::holds_alternative<ssh_client::SshHostKeyPrompt>(*changed));
  EXPECT_TRUE(std::holds_alternative<ssh_client::HostKeyChanged>(
      std::get<ssh_client::SshHostKeyPrompt>(*changed).kind));
}

}  // namespace
}  // namespace vexa::transport
