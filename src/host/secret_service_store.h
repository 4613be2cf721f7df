// SecretServiceStore: saved servers' passwords in the desktop's secret service (libsecret on
// the session bus), one item per server alias in the default collection. Without a session bus
// or a secret service every call fails or finds nothing, and a store says why. Each call is
// bounded: a service that does not answer within the bound is given up (a store says so), so a
// caller off the UI thread waits no longer than that.
#pragma once

#include <chrono>

#include "transport/secret_store.h"

namespace vexa::host {

// Long enough for the service to ask the user to unlock the keyring and be answered.
inline constexpr std::chrono::milliseconds kSecretServiceBound = std::chrono::seconds(30);

class SecretServiceStore : public transport::SecretStore {
 public:
  // The bound is passed in so that tests of a silent service need not wait out the real one.
  explicit SecretServiceStore(std::chrono::milliseconds bound = kSecretServiceBound) : bound_(bound) {}

  std::expected<void, std::string> store(std::string_view alias, const ssh_client::SecretString& secret) override;
  std::optional<ssh_client::SecretString> lookup(std::string_view alias) override;
  void remove(std::string_view alias) override;

 private:
  std::chrono::milliseconds bound_;
};

}  // namespace vexa::host
