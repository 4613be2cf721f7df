// The remembered-secret cache.
#include "transport/secret_cache.h"

#include <algorithm>

#include "base/text.h"
#include "ssh_client/ssh_target.h"

namespace vexa::transport {

std::optional<ssh_client::SecretString> SecretCache::remembered_secret(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [entry_id, secret] : entries_) {
    if (entry_id == id) return secret.copy();
  }
  return std::nullopt;
}

void SecretCache::remember_secret(std::uint64_t id, ssh_client::SecretString secret) {
  std::lock_guard lock(mutex_);
  // Erasing destroys the old SecretString, which zero-fills it.
  std::erase_if(entries_, [&](const auto& entry) { return entry.first == id; });
  entries_.emplace_back(id, std::move(secret));
}

std::optional<ssh_client::SecretString> SecretCache::secret_for(std::string_view alias) const {
  if (auto secret = remembered_secret(ssh_client::server_id_of(alias))) return secret;
  if (!store_) return std::nullopt;
  return store_->lookup(alias);
}

std::expected<void, std::string> SecretCache::keep_secret(std::string_view alias,
                                                          ssh_client::SecretString secret) {
  remember_secret(ssh_client::server_id_of(alias), secret.copy());
  if (!store_) return std::unexpected(base::text_string(base::TextId::NoSecretService));
  return store_->store(alias, secret);
}

void SecretCache::forget_secret(std::string_view alias) {
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ssh_client::server_id_of(alias);
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == id; });
  }
  if (store_) store_->remove(alias);
}

}  // namespace vexa::transport
