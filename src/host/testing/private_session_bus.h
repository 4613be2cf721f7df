// A session bus of a test's own: dbus-daemon on a socket in the test's folder, with a config of
// its own and no service folders, so that nothing on it starts by activation and nothing
// reaches the real home. Stopped when the object goes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/testing/child_process.h"

namespace vexa::host::testing {

class PrivateSessionBus {
 public:
  // The folder holds the config and the socket.
  explicit PrivateSessionBus(const std::filesystem::path& dir);

  // Whether the bus listened within 20 s of the start.
  [[nodiscard]] bool running() const { return running_; }
  // For DBUS_SESSION_BUS_ADDRESS.
  [[nodiscard]] const std::string& address() const { return address_; }
  // Whether some connection on the bus owns the name.
  [[nodiscard]] bool name_has_owner(const char* name) const;

 private:
  std::string address_;
  std::unique_ptr<BackgroundChild> daemon_;
  bool running_ = false;
};

}  // namespace vexa::host::testing
