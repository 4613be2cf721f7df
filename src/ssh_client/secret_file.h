// Reading a key or password file straight into a SecretString.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "ssh_client/secret.h"

namespace vexa::ssh_client {

// Reads a small file whole into a secret (at most `limit` bytes); none when it cannot be read,
// is larger, or is not valid UTF-8.
[[nodiscard]] std::optional<SecretString> read_secret_file(const std::filesystem::path& path,
                                                           std::size_t limit);

}  // namespace vexa::ssh_client
