// A secret service that owns its name on the bus and never answers (the filter of
// SilentSecretService drops every call): each store call gives up at its bound and says the
// keyring did not answer, and the server form saves at once over it, says it is saving the
// password, then that the keyring did not answer, with the server saved. A process of its own,
// as libsecret keeps the first bus it reaches.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/model/app_action.h"
#include "app/ssh/testing/server_readings.h"
#include "base/testing/temp_dir.h"
#include "host/secret_service_store.h"
#include "host/testing/private_session_bus.h"
#include "host/testing/silent_secret_service.h"
#include "ssh_client/ssh_target.h"

namespace vexa::host {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far below the 25 s a D-Bus call waits for its answer by default, so a call that returned
// within it was given up by the store, not by D-Bus.
constexpr auto kBound = 1s;
constexpr auto kWellWithinDbusTimeout = 15s;

class SilentKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.running());
    ASSERT_TRUE(service_.owns_name()) << service_.failure();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }

  test_support::TempDir dir_;
  testing::PrivateSessionBus bus_{dir_.path()};
  testing::SilentSecretService service_{bus_.address()};
};

TEST_F(SilentKeyring, EachCallGivesUpAtItsBound) {
  SecretServiceStore store(kBound);
  const auto start = Clock::now();
  EXPECT_EQ(store.store("web", ssh_client::SecretString("hunter2")).error(), "the keyring did not answer.");
  EXPECT_FALSE(store.lookup("web"));
  store.remove("web");
  EXPECT_LT(Clock::now() - start, kWellWithinDbusTimeout);
}

// Another program on the bus says a keyring prompt was dismissed while the store waits: only
// the service's own word counts, so the store still waits for the service.
TEST_F(SilentKeyring, ADismissalFromAnotherProgramIsNotTheKeyrings) {
  GError* error = nullptr;
  GDBusConnection* other = g_dbus_connection_new_for_address_sync(
      bus_.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(other, nullptr) << (error ? error->message : "");
  std::atomic<bool> storing = true;
  std::thread spoofer([&] {
    while (storing) {
      g_dbus_connection_emit_signal(other, nullptr, "/org/freedesktop/secrets/prompt/u1",
                                    "org.freedesktop.Secret.Prompt", "Completed",
                                    g_variant_new("(bv)", TRUE, g_variant_new_string("")), nullptr);
      g_dbus_connection_flush_sync(other, nullptr, nullptr);
      std::this_thread::sleep_for(20ms);
    }
  });
  SecretServiceStore store(kBound);
  const auto stored = store.store("web", ssh_client::SecretString("hunter2"));
  storing = false;
  spoofer.join();
  g_object_unref(other);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "the keyring did not answer.");
}

TEST_F(SilentKeyring, TheServerFormSavesAtOnceAndSaysTheKeyringDidNotAnswer) {
  test_support::TempDir home;
  app::testing::ServerReadings events(home.path(), std::make_shared<SecretServiceStore>(kBound));
  auto form = events.filled_server_form();
  ASSERT_TRUE(form && *form);
  app::Page& page = **form;

  const auto start = Clock::now();
  const app::AppAction saved = page.handle_action(page.buttons().front().action, std::nullopt);
  EXPECT_LT(Clock::now() - start, kBound) << "Save waited for the keyring";
  EXPECT_TRUE(std::holds_alternative<app::AppAction::Request>(saved.value));
  EXPECT_EQ(page.banner()->text, "Saving the password\u2026");
  EXPECT_EQ(events.services()->catalog().load_server(ssh_client::server_id_of("web"))->host, "box");

  ASSERT_TRUE(events.deliver(page));
  EXPECT_EQ(page.banner()->text,
            "The password can't be kept: the keyring did not answer. vexa remembers it until it closes.");
  EXPECT_EQ(page.banner()->tone, app::Banner::kWarning);
}

}  // namespace
}  // namespace vexa::host
