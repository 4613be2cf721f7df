// SSH public-key blobs (RFC 4253 wire form): the algorithm name they carry and their OpenSSH
// fingerprint. The digests load libcrypto on first use; their error is that load's.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::ssh_client {

// The algorithm name of a blob (its first string), when the blob holds one and more after it.
[[nodiscard]] std::optional<std::string> blob_key_type(std::string_view blob);

// "SHA256:" and the unpadded Base64 of the blob's SHA-256 digest.
[[nodiscard]] std::expected<std::string, std::string> sha256_fingerprint(std::string_view blob);

// HMAC-SHA1 of the message under the key (for hashed known_hosts names).
[[nodiscard]] std::expected<std::string, std::string> hmac_sha1(std::string_view key,
                                                                std::string_view message);

}  // namespace vexa::ssh_client
