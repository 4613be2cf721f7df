// SecretCache: the passwords and passphrases the user typed for sign-in, by server id, in memory,
// over the SecretStore that keeps saved servers' passwords between runs (when one is set). At
// most one per server in memory; replaced and dropped secrets are zero-filled.
//
// The store is never called on the caller's thread: a secret service that does not answer held
// the UI thread until its D-Bus calls timed out, and the program would not end meanwhile. Its
// calls run in order on a thread of their own that the program's end does not wait for, each
// bounded by the store, and report back through the callback they were given, on that thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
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

namespace detail {
struct StoreCalls;
}

class SecretCache {
 public:
  SecretCache();
  ~SecretCache();
  SecretCache(const SecretCache&) = delete;
  SecretCache& operator=(const SecretCache&) = delete;

  // A copy of the secret remembered for the server, if any.
  [[nodiscard]] std::optional<ssh_client::SecretString> remembered_secret(std::uint64_t id) const;
  // Remembers the secret for the server, replacing an earlier one.
  void remember_secret(std::uint64_t id, ssh_client::SecretString secret);

  // The store behind the memory; set before the cache is shared.
  void set_store(std::shared_ptr<SecretStore> store);
  // Whether a store may hold secrets the memory does not.
  [[nodiscard]] bool has_store() const;
  // Remembers the secret and has the store keep it; `done` gets whether it did (the error says
  // why not), on the store's thread.
  using KeepDone = std::function<void(std::expected<void, std::string>)>;
  void keep_secret(std::string_view alias, ssh_client::SecretString secret, KeepDone done);
  // Drops the server's secret from memory, then from the store.
  void forget_secret(std::string_view alias);
  // The server's secret in the store, to `done` on the store's thread; none without a store, or
  // when the store did not answer.
  using LookupDone = std::function<void(std::optional<ssh_client::SecretString>)>;
  void look_up_saved(std::string_view alias, LookupDone done) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, ssh_client::SecretString>> entries_;
  // Shared with the store's thread, which may outlive the cache.
  std::shared_ptr<detail::StoreCalls> calls_;
};

}  // namespace vexa::transport
