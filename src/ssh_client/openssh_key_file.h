// OpenSSH's "openssh-key-v1" private key file: the clear header read (whether the key is
// encrypted, its public blob) and an unencrypted file written from a key's parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ssh_client/secret.h"

namespace vexa::ssh_client {

struct OpenSshKeyHeader {
  bool encrypted = false;
  std::string public_blob;
};

// The header of the first key of an "-----BEGIN OPENSSH PRIVATE KEY-----" text; none for any
// other text or a damaged one.
[[nodiscard]] std::optional<OpenSshKeyHeader> read_openssh_key_header(std::string_view text);

// The whole unencrypted key file. `private_fields` are the key's type name and its parts as the
// private section holds them (SSH strings), before the comment. Only behind a successful
// load_libcrypto (the check number is random).
[[nodiscard]] SecretString write_openssh_key_file(std::string_view public_blob,
                                                  std::string_view private_fields,
                                                  std::string_view comment);

}  // namespace vexa::ssh_client
