// KeepaliveSettings: when the client asks a silent server whether it is still there, and how
// many unanswered questions end the connection (ServerAliveInterval and ServerAliveCountMax).
#pragma once

#include <chrono>
#include <cstdint>

namespace vexa::ssh_client {

struct KeepaliveSettings {
  // After each interval without a byte from the server a keepalive wanting a reply goes out;
  // zero sends none. Where the configuration says nothing, 30 s: tunnels run unattended, and
  // only keepalives find their dead links (and keep idle NAT mappings open).
  std::chrono::seconds interval{30};
  // This many intervals of silence end the connection, with a keepalive at each interval
  // before the last (0 and 1 count as 2: one keepalive is always asked before the end).
  std::uint32_t count_max = 3;
  friend bool operator==(const KeepaliveSettings&, const KeepaliveSettings&) = default;
};

}  // namespace vexa::ssh_client
