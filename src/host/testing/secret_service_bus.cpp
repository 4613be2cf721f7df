/*
 * Opens bus connections and requests the secrets name with blocking calls, so callers need no
 * running main loop. Both functions turn a GError into text for the caller's failure string and
 * leave that string alone on success.
 */
#include "host/testing/secret_service_bus.h"

#include <gio/gio.h>

namespace vexa::host::testing {

namespace {

// Takes over the error and frees it, so callers must not touch it afterwards.
std::string taken_message(GError* error) {
  std::string text = error != nullptr ? error->message : "no reply";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

// The connection is not GLib's shared one, so closing it disturbs no other user; the caller holds
// the reference and must drop it.
GDBusConnection* connect_to_bus(const std::string& address, std::string& failure) {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection == nullptr) failure = taken_message(error);
  return connection;
}

bool take_secrets_name(GDBusConnection* connection, std::string& failure) {
  GError* error = nullptr;
  // 4: DBUS_NAME_FLAG_DO_NOT_QUEUE; the answer 1 is "primary owner".
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.secrets", 4U),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) {
    failure = taken_message(error);
    return false;
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  // The call itself can succeed without giving the name, so the answer decides.
  if (answer != 1) failure = "the name has another owner";
  return answer == 1;
}

}  // namespace vexa::host::testing
