// A secret service whose prompt the user dismisses (DismissingSecretService): a store says that
// saving the password was cancelled, not that no secret service is running, and the server form
// saves the server without it and says so. A process of its own, as libsecret keeps the first bus
// it reaches.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "app/model/app_action.h"
#include "app/ssh/testing/server_readings.h"
#include "base/testing/temp_dir.h"
#include "base/text.h"
#include "host/secret_service_store.h"
#include "host/testing/dismissing_secret_service.h"
#include "host/testing/private_session_bus.h"
#include "ssh_client/ssh_target.h"

namespace vexa::host {
namespace {

// One bus and service for the suite: libsecret and GIO keep the first session bus they reach.
class DismissedKeyringPrompt : public ::testing::Test {
 protected:
  struct Keyring {
    test_support::TempDir dir;
    testing::PrivateSessionBus bus{dir.path()};
    testing::DismissingSecretService service{bus.address()};
  };
  static void SetUpTestSuite() { keyring_ = new Keyring; }
  static void TearDownTestSuite() {
    delete keyring_;
    keyring_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(keyring_->bus.running());
    ASSERT_TRUE(keyring_->service.owns_name()) << keyring_->service.failure();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", keyring_->bus.address().c_str(), 1);
    dismissed_before_ = keyring_->service.prompts_dismissed();
  }
  // Prompts dismissed since the test began.
  int dismissed() const { return keyring_->service.prompts_dismissed() - dismissed_before_; }

  static inline Keyring* keyring_ = nullptr;
  int dismissed_before_ = 0;
};

// Whatever the dismissed prompt's result, which libsecret either never answers for (an empty
// one) or takes for a stored item (the root path).
TEST_F(DismissedKeyringPrompt, AStoreSaysSavingWasCancelled) {
  for (const bool result_path : {false, true}) {
    keyring_->service.set_dismissed_result_path(result_path);
    SecretServiceStore store;
    const auto stored = store.store("web", ssh_client::SecretString("hunter2"));
    ASSERT_FALSE(stored) << result_path;
    EXPECT_EQ(stored.error(), base::text_string(base::TextId::KeyringCancelled)) << result_path;
  }
  keyring_->service.set_dismissed_result_path(false);
  EXPECT_EQ(dismissed(), 2);
}

TEST_F(DismissedKeyringPrompt, TheServerFormSavesTheServerAndSaysThePasswordWasCancelled) {
  test_support::TempDir home;
  app::testing::ServerReadings events(home.path(), std::make_shared<SecretServiceStore>());
  auto form = events.filled_server_form();
  ASSERT_TRUE(form && *form);
  app::Page& page = **form;
  (void)page.handle_action(page.buttons().front().action, std::nullopt);
  EXPECT_EQ(events.services()->catalog().load_server(ssh_client::server_id_of("web"))->host, "box");
  ASSERT_TRUE(events.deliver(page));
  EXPECT_EQ(page.banner()->text,
            "The password can't be kept: saving the password was cancelled. vexa remembers it until it closes.");
  EXPECT_EQ(page.banner()->tone, app::Banner::kWarning);
  EXPECT_EQ(dismissed(), 1);
}

}  // namespace
}  // namespace vexa::host
