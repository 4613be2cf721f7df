// Key files as ssh-keygen and puttygen write them: every format decodes to the key whose public
// half the tool printed, and the failures say why.
#include "ssh_client/private_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ssh_client/putty_key.h"
#include "ssh_client/testing/sshd.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {
namespace {

using test_support::run;

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string public_of(const KeyHandle& key) {
  char* text = nullptr;
  libssh().ssh_pki_export_pubkey_base64(key.get(), &text);
  const LibsshString owned(text);
  return owned.get();
}

std::string public_base64(const std::filesystem::path& key) {
  return std::string(split_white_space(test_support::public_line(key)).at(1));
}

struct KeyFile {
  std::string name;
  std::filesystem::path path;
  std::string passphrase;
  std::string expected_public;
};

TEST(PrivateKeys, EveryFormatDecodesToItsPublicKey) {
  test_support::TempDir dir;
  std::vector<KeyFile> files;
  for (const std::string type : {"ed25519", "ecdsa", "rsa"}) {
    for (const std::string passphrase : {"", "pass phrase"}) {
      const std::string name = type + (passphrase.empty() ? "" : "-encrypted");
      const auto key = test_support::make_key(dir.path(), name, type, passphrase);
      files.push_back({"openssh " + name, key, passphrase, public_base64(key)});
      // The same key as PuTTY files of both versions.
      dir.write("pass", passphrase + "\n");
      const std::string pass_args = passphrase.empty() ? " --old-passphrase /dev/null --new-passphrase /dev/null"
                                                       : " --old-passphrase " + (dir.path() / "pass").string() +
                                                             " --new-passphrase " + (dir.path() / "pass").string();
      for (const std::string version : {"2", "3"}) {
        const auto ppk = dir.path() / (name + "-v" + version + ".ppk");
        ASSERT_EQ(run("puttygen " + key.string() + " -O private -o " + ppk.string() + pass_args +
                      " --ppk-param version=" + version + " >/dev/null 2>&1"), 0);
        files.push_back({"putty v" + version + " " + name, ppk, passphrase, public_base64(key)});
      }
    }
  }
  const auto pem = test_support::make_key(dir.path(), "pem", "rsa");
  run("ssh-keygen -q -p -N '' -m PEM -f " + pem.string() + " >/dev/null 2>&1");
  files.push_back({"pem rsa", pem, "", public_base64(pem)});

  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string text = file_text(file.path);
    auto key = import_private_key(text, file.passphrase);
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(public_of(*key), file.expected_public);
    if (!file.passphrase.empty()) {
      EXPECT_EQ(import_private_key(text, "").error(), "The key is encrypted");
      EXPECT_EQ(import_private_key(text, "wrong").error(), "The passphrase does not open the key");
    }
  }
}

TEST(PrivateKeys, ATamperedPuttyFileIsRefused) {
  test_support::TempDir dir;
  const auto key = test_support::make_key(dir.path(), "k", "ed25519");
  const auto ppk = dir.path() / "k.ppk";
  ASSERT_EQ(run("puttygen " + key.string() + " -O private -o " + ppk.string() +
                " --new-passphrase /dev/null >/dev/null 2>&1"), 0);
  std::string text = file_text(ppk);
  const std::size_t comment = text.find("Comment: ");
  ASSERT_NE(comment, std::string::npos);
  text.insert(comment + 9, 1, 'x');
  EXPECT_EQ(putty_key_to_openssh(text, "").error(), "The key is corrupt");
  EXPECT_FALSE(import_private_key("not a key", ""));
}

}  // namespace
}  // namespace vexa::ssh_client
