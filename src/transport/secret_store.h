// SecretStore: where saved servers' passwords are kept between runs, by server alias: the
// desktop's secret service, never a file. The implementation lives with the desktop code. A call
// may wait for the service as long as the implementation's bound, so SecretCache makes them on
// a thread of its own, never on the UI thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ssh_client/secret.h"

namespace vexa::transport {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The error is the user text of why the secret could not be kept.
  [[nodiscard]] virtual std::expected<void, std::string> store(std::string_view alias,
                                                               const ssh_client::SecretString& secret) = 0;
  [[nodiscard]] virtual std::optional<ssh_client::SecretString> lookup(std::string_view alias) = 0;
  virtual void remove(std::string_view alias) = 0;
};

}  // namespace vexa::transport
