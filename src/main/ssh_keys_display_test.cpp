// The SSH keys pages in the real window over the temporary home's ~/.ssh: the list opens from the
// launcher empty, Generate asks the name and writes the key under it there, and the import form refuses a pasted text that is
// no private key (the clipboard's text) and asks before it clears what was typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/model/launcher.h"
#include "app/model/settings.h"
#include "host/testing/app_window.h"
#include "render/ui_palette.h"

namespace vexa::main {
namespace {

using host::testing::near_color;

constexpr const char* kPrivateKey =
    "-----BEGIN OPENSSH PRIVATE KEY-----\\nb3BlbnNzaC1rZXktdjEAAAAA\\n-----END OPENSSH PRIVATE KEY-----\\n";

class SshKeysDisplayTest : public ::testing::Test, protected host::testing::AppWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(launch(VEXA_APPLET_DEMO, {"VEXA_TEST_APPLET=" + std::to_string(static_cast<int>(app::Applet::SshKeys))}))
        << vexa_->take_err();
  }
  // Pixels of the error banner's text colour.
  int error_pixels() const {
    const terminal::Rgb8 danger = palette_.danger.rgb;
    return screenshot().count(near_color(danger.r, danger.g, danger.b, 1));
  }
  int surface_pixels() const {
    const terminal::Rgb8 surface = palette_.surface.rgb;
    return screenshot().count(near_color(surface.r, surface.g, surface.b, 1));
  }
  // Presses the keys until the screen changes.
  bool keys_change_screen(const std::string& keys) {
    const host::testing::Screenshot before = screenshot();
    key(keys);
    return wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != before.rgb; },
                           std::chrono::seconds(10));
  }

  render::UiPalette palette_ = render::build_ui_palette(app::Settings::defaults(true).appearance(), true);
};

TEST_F(SshKeysDisplayTest, GenerateWritesAKeyAndImportRefusesAPastedNonKey) {
  ASSERT_TRUE(wait_for_still_screen());
  keep_screenshot("ssh_keys_page");
  EXPECT_LT(error_pixels(), 20) << "the empty list shows no error banner";
  ASSERT_TRUE(keys_change_screen("g"));  // Generate asks the name, OpenSSH's own to start with
  wait_for_still_screen();
  keep_screenshot("ssh_key_generate_form");
  key("Return");
  EXPECT_EQ(wait_for_file(".ssh/id_ed25519.pub").substr(0, 12), "ssh-ed25519 ");
  wait_for_still_screen();
  keep_screenshot("ssh_keys_generated");
  EXPECT_LT(error_pixels(), 20) << "the new key is announced as information";

  ASSERT_TRUE(keys_change_screen("i"));  // Import
  wait_for_still_screen();
  keep_screenshot("ssh_key_import");
  EXPECT_LT(error_pixels(), 20) << "the import form opens without a banner";

  display_.run({"/bin/sh", "-c", std::string("printf -- '") + kPrivateKey + "' | xclip -selection clipboard >/dev/null 2>&1"});
  // The form starts in the Name field; from the Private Key field the footer's letters act.
  // Paste is refused: the text's body is no key.
  key("Down");
  key("p");
  EXPECT_TRUE(wait_until([&] { return error_pixels() > 50; }, std::chrono::seconds(10))) << "the paste is refused";
  keep_screenshot("ssh_key_import_refused");
  // Save without an accepted key says so; the banner changes from the paste's refusal.
  const host::testing::Screenshot refused = screenshot();
  key("s");
  EXPECT_TRUE(wait_for_screen([&](const host::testing::Screenshot& now) { return now.rgb != refused.rgb; },
                              std::chrono::seconds(10)));
  keep_screenshot("ssh_key_import_save_refused");

  const int page = surface_pixels();
  key("c");  // Clear asks first
  EXPECT_TRUE(wait_until([&] { return std::abs(surface_pixels() - page) > page / 10; }, std::chrono::seconds(10)))
      << "Clear asks before it clears";
  keep_screenshot("ssh_key_import_clear_question");
  key("Escape");
  key("Escape");  // back on the list
  EXPECT_TRUE(wait_until([&] { return error_pixels() < 20; }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace vexa::main
