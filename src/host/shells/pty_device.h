// The pseudo-terminal of a local shell: the pair is opened with the shell's size, the master
// is non-blocking (its readers and writers wait in poll), the slave reads UTF-8 lines.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/unique_fd.h"
#include "session/transport_session.h"

namespace vexa::host::shells {

struct PtyPair {
  base::UniqueFd master;
  base::UniqueFd slave;
  std::string slave_path;
};

// Sizes with bit 15 set are refused ("invalid cols N", then "invalid rows N"); 0 becomes 1.
[[nodiscard]] std::expected<session::TerminalSize, std::string> checked_pty_size(
    session::TerminalSize size);

// An errno value on failure.
[[nodiscard]] std::expected<PtyPair, int> open_pty(const session::TerminalSize& size);

// Sets the window size (the kernel tells the foreground job when it changed). 0 or errno.
int set_pty_size(int master, const session::TerminalSize& size);

}  // namespace vexa::host::shells
