// A secret service that has hung: it owns org.freedesktop.secrets on a bus and never answers a
// call made to it (a filter on its connection drops them before GDBus could answer "no such
// object"). It runs inside the test's process; a program under test reaches it over the bus.
#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace vexa::host::testing {

class SilentSecretService {
 public:
  explicit SilentSecretService(const std::string& bus_address);
  ~SilentSecretService();
  SilentSecretService(const SilentSecretService&) = delete;
  SilentSecretService& operator=(const SilentSecretService&) = delete;

  // Whether it took the name; the error of the bus or of the request, if not.
  [[nodiscard]] bool owns_name() const { return owns_name_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  GDBusConnection* connection_ = nullptr;
  unsigned filter_ = 0;
  bool owns_name_ = false;
  std::string failure_;
};

}  // namespace vexa::host::testing
