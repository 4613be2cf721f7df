// Key decoding: PuTTY files through the converter, everything else through libssh.
#include "ssh_client/private_key.h"

#include "base/base64.h"
#include "ssh_client/openssh_key_file.h"
#include "ssh_client/putty_key.h"
#include "ssh_client/secret.h"

namespace vexa::ssh_client {

bool is_encrypted_key(std::string_view text) {
  if (is_putty_key(text)) return text.find("Encryption: aes256-cbc") != std::string_view::npos;
  if (text.find("ENCRYPTED") != std::string_view::npos) return true;
  const auto header = read_openssh_key_header(text);
  return header && header->encrypted;
}

std::optional<std::string> public_blob_of(const KeyHandle& key) {
  char* exported = nullptr;
  if (libssh().ssh_pki_export_pubkey_base64(key.get(), &exported) != SSH_OK) return std::nullopt;
  const LibsshString base64(exported);
  return base::base64_decode(base64.get(), base::Base64Rules::Strict);
}

std::expected<KeyHandle, std::string> import_private_key(std::string_view text, std::string_view passphrase) {
  if (auto ready = ensure_libssh_initialised(); !ready) return std::unexpected(std::move(ready.error()));
  SecretString key_text(text);
  if (is_putty_key(text)) {
    auto converted = putty_key_to_openssh(text, passphrase);
    if (!converted) return std::unexpected(std::move(converted.error()));
    key_text = std::move(*converted);
    passphrase = {};
  } else if (is_encrypted_key(text) && passphrase.empty()) {
    return std::unexpected(std::string("The key is encrypted"));
  }
  const SecretString pass(passphrase);
  ssh_key key = nullptr;
  const int rc = libssh().ssh_pki_import_privkey_base64(
      key_text.c_str(), passphrase.empty() ? nullptr : pass.c_str(), nullptr, nullptr, &key);
  if (rc != SSH_OK || key == nullptr) {
    if (!passphrase.empty() && is_encrypted_key(text))
      return std::unexpected(std::string("The passphrase does not open the key"));
    return std::unexpected(std::string("Could not read key"));
  }
  return KeyHandle(key);
}

}  // namespace vexa::ssh_client
