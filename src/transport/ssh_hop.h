// SshHop: a named jump host on the way to a server.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::transport {

// A named jump host that a sign-in failure belongs to.
struct SshHop {
  std::string name;
  std::uint64_t server_id = 0;
  friend bool operator==(const SshHop&, const SshHop&) = default;
};

}  // namespace vexa::transport
