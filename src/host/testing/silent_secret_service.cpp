#include "host/testing/silent_secret_service.h"

#include <gio/gio.h>

namespace vexa::host::testing {

namespace {

// Runs on GDBus's own thread, so no main loop of the test's has to turn.
GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

std::string taken_message(GError* error) {
  std::string text = error != nullptr ? error->message : "no reply";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

SilentSecretService::SilentSecretService(const std::string& bus_address) {
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    failure_ = taken_message(error);
    return;
  }
  filter_ = g_dbus_connection_add_filter(connection_, drop_calls, nullptr, nullptr);
  // 4: DBUS_NAME_FLAG_DO_NOT_QUEUE; the answer 1 is "primary owner".
  GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.secrets", 4U),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) {
    failure_ = taken_message(error);
    return;
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  owns_name_ = answer == 1;
  if (!owns_name_) failure_ = "the name has another owner";
}

SilentSecretService::~SilentSecretService() {
  if (connection_ == nullptr) return;
  g_dbus_connection_remove_filter(connection_, filter_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

}  // namespace vexa::host::testing
