/*
 * Holds the secrets name while a connection filter discards incoming method calls. Replies still
 * pass, which the name request itself depends on.
 */
#include "host/testing/silent_secret_service.h"

#include <gio/gio.h>

#include "host/testing/secret_service_bus.h"

namespace vexa::host::testing {

namespace {

// Runs on GDBus's own thread, so no main loop of the test's has to turn.
GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    // The filter owns the message it is given, so a dropped one must be released here.
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

}  // namespace

SilentSecretService::SilentSecretService(const std::string& bus_address) {
  connection_ = connect_to_bus(bus_address, failure_);
  if (connection_ == nullptr) return;
  // The filter goes in before the name is taken, so no client's call can slip past it.
  filter_ = g_dbus_connection_add_filter(connection_, drop_calls, nullptr, nullptr);
  owns_name_ = take_secrets_name(connection_, failure_);
}

SilentSecretService::~SilentSecretService() {
  if (connection_ == nullptr) return;
  g_dbus_connection_remove_filter(connection_, filter_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

}  // namespace vexa::host::testing
