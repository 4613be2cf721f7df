// New key pairs, made with libcrypto and written as OpenSSH writes them: the private key as an
// unencrypted "openssh-key-v1" file, the public key as its wire blob.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ssh_client/secret.h"

namespace vexa::ssh_client {

enum class KeyAlgorithm : std::uint8_t { Ed25519, Rsa4096 };

struct KeyPair {
  SecretString private_key_file;
  std::string public_blob;
};

// A fresh key with the comment inside its private file; the error names what failed.
[[nodiscard]] std::expected<KeyPair, std::string> generate_key_pair(KeyAlgorithm algorithm,
                                                                    std::string_view comment);

// The line of a ".pub" file or an authorized_keys entry: type, Base64 blob and the comment when
// there is one; none when the blob names no type.
[[nodiscard]] std::optional<std::string> public_key_line(std::string_view blob,
                                                         std::string_view comment);

}  // namespace vexa::ssh_client
