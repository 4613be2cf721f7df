// What the test secret services share: a connection of their own to a bus, and the service's
// well-known name taken on it.
#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace vexa::host::testing {

// A new connection to the bus at `address`; none, with the reason in `failure`, when it fails.
[[nodiscard]] GDBusConnection* connect_to_bus(const std::string& address, std::string& failure);

// Takes org.freedesktop.secrets on the connection without queueing; false, with the reason in
// `failure`, when the bus refused or another owner has it.
[[nodiscard]] bool take_secrets_name(GDBusConnection* connection, std::string& failure);

}  // namespace vexa::host::testing
