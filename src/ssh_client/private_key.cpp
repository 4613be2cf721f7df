// Key decoding: PuTTY files through the converter, everything else through libssh.
#include "ssh_client/private_key.h"

#include "base/base64.h"
#include "base/secret_buffer.h"
#include "ssh_client/putty_key.h"
#include "ssh_client/secret.h"
#include "ssh_client/text_rules.h"

namespace vexa::ssh_client {

namespace {

// Whether the key file needs a passphrase: a PEM header marked ENCRYPTED, or an OpenSSH key
// whose cipher is not "none".
bool is_encrypted(std::string_view text) {
  if (text.find("ENCRYPTED") != std::string_view::npos) return true;
  const std::size_t begin = text.find("-----BEGIN OPENSSH PRIVATE KEY-----");
  if (begin == std::string_view::npos) return false;
  std::string_view body = text.substr(begin + 35);
  body = body.substr(0, body.find("-----END"));
  std::string joined;
  joined.reserve(body.size());
  for (const char c : body) {
    if (!is_white_space(static_cast<unsigned char>(c))) joined += c;
  }
  auto blob = base::base64_decode(joined, base::Base64Rules::Strict);
  base::wipe_secret_text(joined);
  // "openssh-key-v1\0", then the cipher name as an SSH string.
  const bool encrypted = blob && blob->size() >= 23 && blob->compare(19, 4, "none") != 0;
  if (blob) base::wipe_secret_text(*blob);
  return encrypted;
}

}  // namespace

std::expected<KeyHandle, std::string> import_private_key(std::string_view text, std::string_view passphrase) {
  if (auto ready = ensure_libssh_initialised(); !ready) return std::unexpected(std::move(ready.error()));
  SecretString key_text(text);
  if (is_putty_key(text)) {
    auto converted = putty_key_to_openssh(text, passphrase);
    if (!converted) return std::unexpected(std::move(converted.error()));
    key_text = std::move(*converted);
    passphrase = {};
  } else if (is_encrypted(text) && passphrase.empty()) {
    return std::unexpected(std::string("The key is encrypted"));
  }
  const SecretString pass(passphrase);
  ssh_key key = nullptr;
  const int rc = libssh().ssh_pki_import_privkey_base64(
      key_text.c_str(), passphrase.empty() ? nullptr : pass.c_str(), nullptr, nullptr, &key);
  if (rc != SSH_OK || key == nullptr) {
    if (!passphrase.empty() && is_encrypted(text)) return std::unexpected(std::string("The passphrase does not open the key"));
    return std::unexpected(std::string("Could not read key"));
  }
  return KeyHandle(key);
}

}  // namespace vexa::ssh_client
