// SecretCache: the passwords and passphrases the user typed for sign-in, by server id, in memory,
// over the SecretStore that keeps saved servers' passwords between runs (when one is set). At
// most one per server in memory; replaced and dropped secrets are zero-filled.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ssh_client/secret.h"
#include "transport/secret_store.h"

namespace vexa::transport {

class SecretCache {
 public:
  // A copy of the secret remembered for the server, if any.
  [[nodiscard]] std::optional<ssh_client::SecretString> remembered_secret(std::uint64_t id) const;
  // Remembers the secret for the server, replacing an earlier one.
  void remember_secret(std::uint64_t id, ssh_client::SecretString secret);

  // The store behind the memory; set before the cache is shared.
  void set_store(std::shared_ptr<SecretStore> store) { store_ = std::move(store); }
  // The server's secret from memory, else from the store.
  [[nodiscard]] std::optional<ssh_client::SecretString> secret_for(std::string_view alias) const;
  // Remembers the secret and has the store keep it; the error says why the store could not.
  [[nodiscard]] std::expected<void, std::string> keep_secret(std::string_view alias,
                                                             ssh_client::SecretString secret);
  // Drops the server's secret from memory and from the store.
  void forget_secret(std::string_view alias);

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, ssh_client::SecretString>> entries_;
  std::shared_ptr<SecretStore> store_;
};

}  // namespace vexa::transport
