// Signing in to a server through the SSH hub: its saved secrets read first, its known hosts and
// banner notices. Only the loops that open connections include this.
#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <memory>

#include "ssh_client/connection.h"
#include "ssh_client/ssh_error.h"
#include "ssh_client/ssh_target.h"
#include "transport/secret_cache.h"
#include "transport/ssh_services.h"

namespace vexa::transport {

// Whether a connection shows the server's banner: the transfers a browser starts, each over a
// connection of its own, leave it to the browser's.
enum class ServerBanner : std::uint8_t { Shown, Muted };

// Reads the saved secret of each server of the target's chain that is marked for it, on the
// secret store's thread, and adds the methods that use it. The wait ends with the caller's
// cancellation; a store that does not answer gives up at its bound, and the server signs in
// without it.
asio::awaitable<void> read_saved_secrets(const SecretCache& secrets, ssh_client::SshTarget& target);

// A signed-in connection to the target (its saved secrets read first) with the services' known hosts and banner notices.
asio::awaitable<std::expected<ssh_client::SshConnection, ssh_client::SshError>>
connect_and_authenticate(std::shared_ptr<SshServices> services, const ssh_client::SshTarget& target,
                         ServerBanner banner = ServerBanner::Shown);

}  // namespace vexa::transport
