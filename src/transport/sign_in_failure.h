// SignInFailure: which server a sign-in failed at.
#pragma once

#include <optional>

#include "transport/ssh_hop.h"

namespace vexa::transport {

// Which server a sign-in failure belongs to: the session's own (an empty hop), a named jump
// host, or none (not a sign-in failure, or a jump host without a name).
struct SignInFailure {
  std::optional<SshHop> hop;
};

}  // namespace vexa::transport
