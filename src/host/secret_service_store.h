// SecretServiceStore: saved servers' passwords in the desktop's secret service (libsecret on
// the session bus), one item per server alias in the default collection. Without a session bus
// or a secret service every call fails or finds nothing, and a store says why.
#pragma once

#include "transport/secret_store.h"

namespace vexa::host {

class SecretServiceStore : public transport::SecretStore {
 public:
  std::expected<void, std::string> store(std::string_view alias, const ssh_client::SecretString& secret) override;
  std::optional<ssh_client::SecretString> lookup(std::string_view alias) override;
  void remove(std::string_view alias) override;
};

}  // namespace vexa::host
