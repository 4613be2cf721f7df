// The secret-service store: without a session bus a store says the password cannot be kept;
// against gnome-keyring on a private bus (its keyrings in the test's folder) a password is
// stored, found, replaced and removed by alias.
#include "host/secret_service_store.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "base/testing/peer_missing.h"
#include "base/testing/temp_dir.h"
#include "base/testing/wait_until.h"
#include "host/glib_ptr.h"
#include "host/testing/child_process.h"

namespace vexa::host {
namespace {

using testing::BackgroundChild;
using testing::environment_with;

std::optional<std::string> found(SecretServiceStore& store, std::string_view alias) {
  auto secret = store.lookup(alias);
  if (!secret) return std::nullopt;
  return std::string(secret->view());
}

bool name_has_owner(const std::string& address, const char* name) {
  GError* raw = nullptr;
  const auto connection = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw));
  GErrorPtr error(raw);
  if (!connection) return false;
  GVariant* reply = g_dbus_connection_call_sync(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

// Runs first: libsecret keeps the first bus it reaches, and a failed reach is not kept.
TEST(SecretServiceStore, WithoutASessionBusSaysThePasswordCannotBeKept) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("DISPLAY");
  SecretServiceStore store;
  EXPECT_EQ(store.store("web", ssh_client::SecretString("pw")).error(), "no secret service is running.");
  EXPECT_EQ(found(store, "web"), std::nullopt);
  store.remove("web");
}

TEST(SecretServiceStore, KeepsFindsReplacesAndRemovesByAlias) {
  test_support::TempDir dir;
  const std::string address = "unix:path=" + (dir.path() / "bus").string();
  // No service folders: nothing on this bus starts by activation, so nothing reaches the real home.
  const auto config = dir.write("bus.conf", R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>)" + address + R"(</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)");
  BackgroundChild bus({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config.string()},
                      environment_with({}));
  ASSERT_TRUE(test_support::wait_until([&] { return std::filesystem::exists(dir.path() / "bus"); },
                                       std::chrono::seconds(20)));
  // The login keyring's password on standard input unlocks it without a prompt.
  const auto password = dir.write("password", "test");
  std::filesystem::create_directories(dir.path() / "run");
  ::chmod((dir.path() / "run").c_str(), 0700);
  const std::string home = dir.path().string();
  BackgroundChild keyring(
      {"/bin/sh", "-c", "exec gnome-keyring-daemon --foreground --unlock --components=secrets < " + password.string()},
      environment_with({"DBUS_SESSION_BUS_ADDRESS=" + address, "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                        "XDG_RUNTIME_DIR=" + home + "/run", "XDG_CONFIG_HOME=" + home + "/config",
                        "XDG_CACHE_HOME=" + home + "/cache", "DISPLAY"}));
  if (!test_support::wait_until([&] { return name_has_owner(address, "org.freedesktop.secrets"); },
                                std::chrono::seconds(20))) {
    VEXA_PEER_MISSING() << "gnome-keyring-daemon did not start: " << keyring.take_err();
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  SecretServiceStore store;
  ASSERT_TRUE(store.store("web", ssh_client::SecretString("hunter2")));
  ASSERT_TRUE(store.store("db", ssh_client::SecretString("other")));
  EXPECT_EQ(found(store, "web"), "hunter2");
  ASSERT_TRUE(store.store("web", ssh_client::SecretString("new one")));
  EXPECT_EQ(found(store, "web"), "new one");
  store.remove("web");
  EXPECT_EQ(found(store, "web"), std::nullopt);
  EXPECT_EQ(found(store, "db"), "other");
  EXPECT_EQ(found(store, "nowhere"), std::nullopt);
}

}  // namespace
}  // namespace vexa::host
