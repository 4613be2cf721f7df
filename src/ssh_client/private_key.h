// Private keys from the text of a key file: OpenSSH and PEM keys through libssh, PuTTY key files
// (v2 and v3) decoded here and handed to libssh as OpenSSH key text.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ssh_client/libssh_handles.h"

namespace vexa::ssh_client {

// The decoded key, or a description of why it could not be used.
[[nodiscard]] std::expected<KeyHandle, std::string> import_private_key(std::string_view text,
                                                                      std::string_view passphrase);

// The public half of a key in SSH wire form.
[[nodiscard]] std::optional<std::string> public_blob_of(const KeyHandle& key);

// Whether the key file needs a passphrase: a PEM header marked ENCRYPTED, an OpenSSH key whose
// cipher is not "none", or an encrypted PuTTY file.
[[nodiscard]] bool is_encrypted_key(std::string_view text);

}  // namespace vexa::ssh_client
