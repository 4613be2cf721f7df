// SshKeyStore: where the SSH keys pages find, make and change private keys. The services carry at
// most one (OpenSshKeyStore over ~/.ssh when there is a home folder); without one the pages
// answer that the device keeps no keys. Error texts are shown to the user unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ssh_client/key_generation.h"

namespace vexa::transport {

struct SshKeyRow {
  std::string name;
  std::string key_type;  // such as "ssh-ed25519"
  std::string detail;
  std::string extra_text;  // the private key file's path
  std::uint64_t id = 0;
};

enum class KeyStatus : std::uint8_t { NotSet = 0, Valid = 1, NeedsPassphrase = 2, PublicKey = 3, Invalid = 4 };

class SshKeyStore {
 public:
  virtual ~SshKeyStore() = default;
  [[nodiscard]] virtual std::expected<std::vector<SshKeyRow>, std::string> list_keys() = 0;
  [[nodiscard]] virtual std::expected<SshKeyRow, std::string> generate_key(
      std::string_view name, ssh_client::KeyAlgorithm algorithm) = 0;
  [[nodiscard]] virtual std::expected<SshKeyRow, std::string> import_key(std::string_view name,
                                                                         std::string_view private_key,
                                                                         std::string_view passphrase) = 0;
  [[nodiscard]] virtual KeyStatus key_status(std::string_view key_text, std::string_view passphrase) = 0;
  [[nodiscard]] virtual std::expected<void, std::string> rename_key(std::uint64_t id, std::string_view name) = 0;
  // Whether the key still existed.
  [[nodiscard]] virtual std::expected<bool, std::string> delete_key(std::uint64_t id) = 0;
  [[nodiscard]] virtual std::expected<std::string, std::string> public_key(std::uint64_t id) = 0;
};

}  // namespace vexa::transport
