// Loopback ports for tests that start servers: one nothing uses, a bare listener, a client's
// connection, whether something answers, and what the kernel's socket table says of a port.
#pragma once

#include <cstdint>

#include "base/unique_fd.h"

namespace vexa::test_support {

// A loopback port nothing uses now and that stays this process's while it runs: below the
// system's ephemeral range, so no connect on the machine takes it as its own end, and held by a
// lock file in /tmp that other test processes skip.
std::uint16_t free_port();

// A listening TCP socket on 127.0.0.1 (the kernel completes handshakes, nobody accepts); its
// descriptor, with the port in `port`.
int listen_on_loopback(std::uint16_t& port);

// A TCP connection to 127.0.0.1:port; none when the connect failed.
base::UniqueFd connect_loopback(std::uint16_t port);

// Whether a TCP connect to 127.0.0.1:port succeeds now.
bool connectable(std::uint16_t port);

// From the kernel's table of IPv4 TCP sockets, without touching the port: whether a socket of
// this machine listens on it, and whether one has an open connection to it.
bool listening_on(std::uint16_t port);
bool connected_to(std::uint16_t port);

}  // namespace vexa::test_support
