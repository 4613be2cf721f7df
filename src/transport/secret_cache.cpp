// The remembered-secret cache and the thread of its store's calls.
#include "transport/secret_cache.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "base/runtime_thread.h"
#include "base/text.h"
#include "ssh_client/ssh_target.h"

namespace vexa::transport {

namespace detail {

// The store's calls in the order they were made. A thread runs them while any are queued and
// ends when none is left; it is an unwaited one, so a call that never returns keeps nothing
// from ending. It holds these calls and the store only, nothing of the program's.
struct StoreCalls {
  using Call = std::move_only_function<void(SecretStore&)>;

  std::mutex mutex;
  std::deque<Call> queued;
  bool running = false;
  std::shared_ptr<SecretStore> store;

  // Queues the call, starting the thread when none runs; the error is the system's reason the
  // thread could not start (the call is then dropped).
  static std::expected<void, std::string> post(const std::shared_ptr<StoreCalls>& calls, Call call) {
    std::lock_guard lock(calls->mutex);
    calls->queued.push_back(std::move(call));
    if (calls->running) return {};
    auto started = base::start_unwaited_thread("keyring", [calls] { calls->run(); });
    if (!started) {
      calls->queued.pop_back();
      return std::unexpected(std::move(started.error().text));
    }
    calls->running = true;
    return {};
  }

  void run() {
    for (;;) {
      Call call;
      {
        std::lock_guard lock(mutex);
        if (queued.empty()) {
          running = false;
          return;
        }
        call = std::move(queued.front());
        queued.pop_front();
      }
      call(*store);
    }
  }
};

}  // namespace detail

SecretCache::SecretCache() : calls_(std::make_shared<detail::StoreCalls>()) {}

SecretCache::~SecretCache() = default;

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

void SecretCache::set_store(std::shared_ptr<SecretStore> store) { calls_->store = std::move(store); }

bool SecretCache::has_store() const { return calls_->store != nullptr; }

void SecretCache::keep_secret(std::string_view alias, ssh_client::SecretString secret, KeepDone done) {
  remember_secret(ssh_client::server_id_of(alias), secret.copy());
  if (!calls_->store) {
    done(std::unexpected(base::text_string(base::TextId::NoSecretService)));
    return;
  }
  // The call owns the secret; a copy of the callback stays here for a thread that cannot start.
  auto posted = detail::StoreCalls::post(
      calls_, [name = std::string(alias), secret = std::move(secret), done](SecretStore& store) {
        done(store.store(name, secret));
      });
  if (!posted) done(std::unexpected(std::move(posted.error()) + "."));
}

void SecretCache::forget_secret(std::string_view alias) {
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ssh_client::server_id_of(alias);
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == id; });
  }
  if (!calls_->store) return;
  // A store that cannot be reached keeps the secret; the server it belonged to is gone anyway.
  (void)detail::StoreCalls::post(calls_, [name = std::string(alias)](SecretStore& store) { store.remove(name); });
}

void SecretCache::look_up_saved(std::string_view alias, LookupDone done) const {
  if (!calls_->store) {
    done(std::nullopt);
    return;
  }
  auto posted = detail::StoreCalls::post(
      calls_, [name = std::string(alias), done](SecretStore& store) { done(store.lookup(name)); });
  if (!posted) done(std::nullopt);
}

}  // namespace vexa::transport
