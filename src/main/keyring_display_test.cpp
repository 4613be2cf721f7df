// A keyring that does not answer, in the real window: the program's session bus has a secret
// service that owns its name and never answers. Saving a server with a password froze the
// window for 50 s (its keys were replayed into the form afterwards) and SIGTERM did not end the
// program meanwhile; now the form takes keys at once while the password waits, the server is
// saved, and SIGTERM ends the program promptly.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/testing/temp_dir.h"
#include "host/testing/app_window.h"
#include "host/testing/private_session_bus.h"
#include "host/testing/silent_secret_service.h"

namespace vexa::main {
namespace {

using host::testing::Screenshot;
using namespace std::chrono_literals;

class KeyringDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  std::string saved_servers() const {
    std::ifstream in(dir_ / ".ssh" / "vexa_servers");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Presses the keys; whether the screen changed within the limit.
  bool keys_change_screen(const std::string& keys, std::chrono::milliseconds limit) {
    const Screenshot before = screenshot();
    key(keys);
    return wait_for_screen([&](const Screenshot& now) { return now.rgb != before.rgb; }, limit);
  }

  test_support::TempDir bus_dir_;
  host::testing::PrivateSessionBus bus_{bus_dir_.path()};
  host::testing::SilentSecretService keyring_{bus_.address()};
};

TEST_F(KeyringDisplayTest, SavingAPasswordLeavesTheWindowAnsweringAndSigtermEndsTheProgram) {
  ASSERT_TRUE(bus_.running());
  ASSERT_TRUE(keyring_.owns_name()) << keyring_.failure();
  ASSERT_TRUE(launch(VEXA_APPLET_DEMO,
                     {"SHELL=/bin/sh", "VEXA_TEST_APPLET=1", "DBUS_SESSION_BUS_ADDRESS=" + bus_.address()}))
      << vexa_->take_err();
  ASSERT_TRUE(wait_for_still_screen());
  ASSERT_TRUE(keys_change_screen("a", 10s)) << "Add Server did not open the form";
  type("web", 20);
  key("Tab");
  type("ann@box", 20);
  key("Tab");
  key("Tab");
  type("hunter2", 20);
  ASSERT_TRUE(wait_for_still_screen());
  // Save: the form says it is saving the password (well within the 30 s the program gives the
  // keyring), and the server is saved.
  ASSERT_TRUE(keys_change_screen("Return", 10s)) << "the window stood still";
  ASSERT_TRUE(wait_until([&] { return saved_servers().find("Host web") != std::string::npos; }))
      << "the server was not saved";
  ASSERT_TRUE(wait_for_still_screen());
  keep_screenshot("keyring_saving_password");
  // The keyring still holds the password's call: the form takes what is typed at once.
  EXPECT_TRUE(keys_change_screen("x", 10s)) << "the window stood still";

  const auto start = std::chrono::steady_clock::now();
  const auto ended = vexa_->stop(10s);
  ASSERT_TRUE(ended.has_value()) << "SIGTERM did not end the program";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace vexa::main
