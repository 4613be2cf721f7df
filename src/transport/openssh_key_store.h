// OpenSshKeyStore: the SSH keys in the user's ~/.ssh as OpenSSH keeps them, a private key file
// NAME (mode 0600) beside its public half NAME.pub (0644). Listed are OpenSSH's default identity
// files and every other private key file with a NAME.pub beside it; files that are not private
// keys, not regular or too large are passed over. New files never replace existing ones and
// appear whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transport/ssh_key_store.h"

namespace vexa::transport {

// Key files larger than this are not keys (an RSA 16384 key file is about 13 KB).
inline constexpr std::size_t kKeyStoreFileLimit = 64 * 1024;

class OpenSshKeyStore final : public SshKeyStore {
 public:
  // `comment` goes into the keys this store makes and the .pub files it writes (user@host).
  OpenSshKeyStore(std::filesystem::path ssh_dir, std::string comment);

  std::expected<std::vector<SshKeyRow>, std::string> list_keys() override;
  std::expected<SshKeyRow, std::string> generate_key(std::string_view name,
                                                     ssh_client::KeyAlgorithm algorithm) override;
  std::expected<SshKeyRow, std::string> import_key(std::string_view name,
                                                   std::string_view private_key,
                                                   std::string_view passphrase) override;
  KeyStatus key_status(std::string_view key_text, std::string_view passphrase) override;
  std::expected<void, std::string> rename_key(std::uint64_t id, std::string_view name) override;
  std::expected<bool, std::string> delete_key(std::uint64_t id) override;
  std::expected<std::string, std::string> public_key(std::uint64_t id) override;

 private:
  [[nodiscard]] std::vector<std::string> key_names() const;
  [[nodiscard]] std::optional<std::string> name_of(std::uint64_t id) const;
  [[nodiscard]] std::expected<void, std::string> check_free(const std::string& name) const;
  [[nodiscard]] std::expected<SshKeyRow, std::string> save_pair(const std::string& name,
                                                                std::string_view private_file,
                                                                std::string_view public_blob);

  std::filesystem::path ssh_dir_;
  std::string comment_;
  // key_status's last answer and the digest of the texts it was for.
  std::string status_digest_;
  KeyStatus status_ = KeyStatus::NotSet;
};

// The id of the key stored under that file name.
[[nodiscard]] std::uint64_t key_id_of(std::string_view name);

}  // namespace vexa::transport
