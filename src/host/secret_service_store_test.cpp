// The secret-service store: without a session bus a store says the password cannot be kept;
// against gnome-keyring on a private bus (its keyrings in the test's folder) a password is
// stored, found, replaced and removed by alias.
#include "host/secret_service_store.h"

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
#include "host/testing/child_process.h"
#include "host/testing/private_session_bus.h"

namespace vexa::host {
namespace {

using testing::BackgroundChild;
using testing::environment_with;
using testing::PrivateSessionBus;

std::optional<std::string> found(SecretServiceStore& store, std::string_view alias) {
  auto secret = store.lookup(alias);
  if (!secret) return std::nullopt;
  return std::string(secret->view());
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
  PrivateSessionBus bus(dir.path());
  ASSERT_TRUE(bus.running());
  // The login keyring's password on standard input unlocks it without a prompt.
  const auto password = dir.write("password", "test");
  std::filesystem::create_directories(dir.path() / "run");
  ::chmod((dir.path() / "run").c_str(), 0700);
  const std::string home = dir.path().string();
  BackgroundChild keyring(
      {"/bin/sh", "-c", "exec gnome-keyring-daemon --foreground --unlock --components=secrets < " + password.string()},
      environment_with({"DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                        "XDG_RUNTIME_DIR=" + home + "/run", "XDG_CONFIG_HOME=" + home + "/config",
                        "XDG_CACHE_HOME=" + home + "/cache", "DISPLAY"}));
  if (!test_support::wait_until([&] { return bus.name_has_owner("org.freedesktop.secrets"); },
                                std::chrono::seconds(20))) {
    VEXA_PEER_MISSING() << "gnome-keyring-daemon did not start: " << keyring.take_err();
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);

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
