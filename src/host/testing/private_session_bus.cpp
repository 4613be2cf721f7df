/*
 * Runs a dbus-daemon as a child on a socket in the given folder and asks it who owns a name. The
 * constructor writes the config, starts the daemon and waits for its printed address, which
 * decides running(). Each ownership query opens a connection of its own to that address.
 */
#include "host/testing/private_session_bus.h"

#include <gio/gio.h>

#include <chrono>
#include <fstream>

#include "base/testing/wait_until.h"

namespace vexa::host::testing {

PrivateSessionBus::PrivateSessionBus(const std::filesystem::path& dir)
    : address_("unix:path=" + (dir / "bus").string()) {
  const auto config = dir / "bus.conf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the daemon reads it.
  std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>)" << address_ << R"(</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)";
  daemon_ = std::make_unique<BackgroundChild>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--nofork", "--print-address=1",
                               "--config-file=" + config.string()},
      environment_with({}));
  // The daemon prints its address once it listens; its socket's file is there from the bind on,
  // when a connection is still refused.
  std::string printed;
  running_ = test_support::wait_until(
      [&] {
        // Each call drains what has arrived, so the pieces are gathered until a whole line is
        // there.
        printed += daemon_->take_out();
        return printed.find('\n') != std::string::npos;
      },
      std::chrono::seconds(20));
}

// The calls are synchronous and need no main loop. A failed connection or call also gives false,
// so false alone does not prove that the bus is up and the name free.
bool PrivateSessionBus::name_has_owner(const char* name) const {
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  g_object_unref(connection);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

}  // namespace vexa::host::testing
