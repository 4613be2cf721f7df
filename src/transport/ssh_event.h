// SshEvent: what the SSH services report to the application, apart from the services.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ssh_client/ssh_error.h"
#include "transport/server_catalog.h"
#include "transport/ssh_hop.h"

namespace vexa::transport {

namespace ssh_events {
// A message from a server (its sign-in banner), headed with the endpoint label.
struct Notice {
  std::string message;
  std::string label;
};
struct HostKeyPrompt {
  ssh_client::SshHostKeyPrompt prompt;
  std::uint64_t session = 0;
};
// Offer the sign-in page for the session (or for the named hop it failed at).
struct OpenSessionPage {
  std::optional<SshHop> hop;
  std::uint64_t session = 0;
};
// The server refused these environment variables (request order).
struct VariablesRefused {
  std::string endpoint;
  std::vector<std::string> names;
  std::uint64_t session = 0;
};
// A forward's state changed; the forwards page reads every state again.
struct ForwardsChanged {};
// The catalog as read_servers read it, for the request of that number.
struct ServersRead {
  std::uint64_t request = 0;
  std::expected<ServerListing, std::string> listing;
};
// Whether the secret store kept the password that keep_secret gave it, for the request of that
// number; the error is the user text of why not.
struct SecretKept {
  std::uint64_t request = 0;
  std::expected<void, std::string> kept;
};
}  // namespace ssh_events

using SshEvent = std::variant<ssh_events::Notice, ssh_events::HostKeyPrompt,
                              ssh_events::OpenSessionPage, ssh_events::VariablesRefused,
                              ssh_events::ForwardsChanged, ssh_events::ServersRead,
                              ssh_events::SecretKept>;
// The application's receiver; called from any thread, it must not wait for the application.
using SshEventSink = std::function<void(SshEvent)>;

}  // namespace vexa::transport
