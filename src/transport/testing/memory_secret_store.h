// A secret store in memory for tests, standing in for the desktop's secret service (its calls
// come on the SecretCache's thread), and the connect's reading of saved secrets run to its end.
#pragma once

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "transport/secret_store.h"
#include "transport/ssh_services.h"

namespace vexa::test_support {

class MemoryStore : public transport::SecretStore {
 public:
  std::expected<void, std::string> store(std::string_view alias, const ssh_client::SecretString& secret) override {
    std::lock_guard lock(mutex_);
    kept_[std::string(alias)] = std::string(secret.view());
    return {};
  }
  std::optional<ssh_client::SecretString> lookup(std::string_view alias) override {
    std::lock_guard lock(mutex_);
    const auto found = kept_.find(std::string(alias));
    if (found == kept_.end()) return std::nullopt;
    return ssh_client::SecretString(found->second);
  }
  void remove(std::string_view alias) override {
    std::lock_guard lock(mutex_);
    kept_.erase(std::string(alias));
  }
  [[nodiscard]] std::map<std::string, std::string> kept() const {
    std::lock_guard lock(mutex_);
    return kept_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> kept_;
};

// Runs the coroutine on an io_context of its own, as a connecting thread would, to its end.
inline void run_to_end(asio::awaitable<void> body) {
  asio::io_context io;
  asio::co_spawn(io, std::move(body), [](std::exception_ptr e) {
    if (e) std::rethrow_exception(e);
  });
  io.run();
}

}  // namespace vexa::test_support
