/*
 * Drives the page through its public calls, with actions built from a code and an argument, and
 * checks the form, the banner and the action handed back. No App runs here: where its answer
 * matters, the test calls update itself. Each test makes its own pages and shares no state with
 * the others.
 */
#include "app/browser/browser_settings_page.h"
#include "app/model/app_action.h"

#include <gtest/gtest.h>

namespace vexa::app {
namespace {

namespace act = browser_action;

PageAction browser(std::uint8_t code, std::uint8_t arg = 0) { return {kBrowserSettingsFamily, code, arg, 0, 0}; }

// No banner reads as an empty text, so a test can compare with "" to expect none.
std::string banner_text(const Page& page) {
  const auto b = page.banner();
  return b ? b->text : std::string();
}

TEST(BrowserSettingsPageTest, LanguageTextsMeanTheSystemATagOrNothing) {
  const struct {
    const char* typed;
    std::optional<std::optional<std::string>> language;  // outer none: invalid
  } cases[] = {
      {"System", std::optional<std::string>()},    {"SYSTEM", std::optional<std::string>()},
      {"", std::optional<std::string>()},          {"   ", std::optional<std::string>()},
      {"fr", "fr"},                                {" fr-FR ", "fr-FR"},
      {"zh-Hant-TW", "zh-Hant-TW"},                {"f", std::nullopt},
      {"fr-", std::nullopt},                       {"fr--FR", std::nullopt},
      {"12-FR", std::nullopt},                     {"fran\u00e7ais", std::nullopt},
  };
  for (const auto& c : cases) {
    BrowserSettingsPage page(BrowserSettings{}, {});
    // Row 6 is the language; text_field_mut gives null for the other rows, which must not be
    // dereferenced.
    base::text_field_set_text(*page.text_field_mut(6), c.typed);
    const std::optional<BrowserSettings> form = page.form_settings();
    // Compares the outer level and stops on a mismatch, so *c.language below is read only where
    // the case has one.
    ASSERT_EQ(form.has_value(), c.language.has_value()) << c.typed;
    if (form) {
      EXPECT_EQ(form->language, *c.language) << c.typed;
    }
    // An invalid language blocks Save and says why.
    if (!form) {
      EXPECT_TRUE(std::holds_alternative<AppAction::None>(page.handle_action(browser(act::kSave), {}).value));
      EXPECT_EQ(banner_text(page), base::text(base::TextId::LanguageTagInvalid));
    }
  }
}

TEST(BrowserSettingsPageTest, EditsShowAsPendingUntilSavedAndRestoreAllPutsTheDefaults) {
  BrowserSettings saved;
  saved.tracking_prevention = TrackingPrevention::Strict;
  saved.password_autosave = true;
  saved.language = "fr";
  BrowserSettingsPage page(saved, {});
  // The saved "fr" was put into the text field, so the form equals the saved settings from the
  // start.
  EXPECT_EQ(banner_text(page), "");
  (void)page.handle_action(browser(act::kSwitchOff, 1), {});
  // Holds only because accelerator_keys starts on; with a default of off, switching it off would
  // leave nothing pending.
  EXPECT_EQ(banner_text(page), base::text(base::TextId::PendingChanges));
  const AppAction save = page.handle_action(browser(act::kSave), {});
  const auto* change = std::get_if<AppAction::ChangeSettings>(&save.value);
  ASSERT_NE(change, nullptr);
  const auto* edit = std::get_if<SettingsAction::SaveBrowser>(&change->action.value);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->settings.accelerator_keys);
  EXPECT_EQ(edit->settings.language, "fr");
  // The App's answer: saved, the browser runs another language.
  page.update(edit->settings, {Banner{"Browser settings saved", Banner::kInfo}, true});
  // The status also asks for a restart, but the message comes first.
  EXPECT_EQ(banner_text(page), "Browser settings saved");
  (void)page.handle_action(browser(act::kTracking, 0), {});
  (void)page.handle_action(browser(act::kTracking, 3), {});
  // Level 0 removed the message and left a change pending; level 3 is Strict again, as saved. With
  // the form equal to the saved settings, the restart notice is next in line.
  EXPECT_EQ(banner_text(page), base::text(base::TextId::RestartRequired));

  (void)page.handle_action(browser(act::kRestoreAll), {});
  EXPECT_EQ(page.form_settings(), BrowserSettings{});
  EXPECT_EQ(base::text_field_text(*page.text_field_mut(6)), "");
  // The defaults differ from what was saved, and pending changes come before the restart notice.
  EXPECT_EQ(banner_text(page), base::text(base::TextId::PendingChanges));
  // Switch actions name fields 1 to 5 only.
  (void)page.handle_action(browser(act::kSwitchOff, 6), {});
  (void)page.handle_action(browser(act::kSwitchOff, 0), {});
  // Row 6 is the language and row 0 the tracking level, so neither names a switch and the form
  // keeps its defaults.
  EXPECT_EQ(page.form_settings(), BrowserSettings{});
}

TEST(BrowserSettingsPageTest, ClearDataAsksFirstAndTheAnswerClears) {
  BrowserSettingsPage page(BrowserSettings{}, {});
  const AppAction ask = page.handle_action(browser(act::kAskClear), {});
  const auto* prompt = std::get_if<AppAction::Prompt>(&ask.value);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->title, base::text(base::TextId::BrowserDataClearTitle));
  const auto* run = std::get_if<PromptAction::RunPageAction>(&prompt->action.value);
  ASSERT_NE(run, nullptr);
  // Runs the action carried by the prompt rather than one built here, which proves that confirming
  // the question is what leads to the clearing.
  const AppAction clear = page.handle_action(run->action, {});
  const auto* change = std::get_if<AppAction::ChangeSettings>(&clear.value);
  ASSERT_NE(change, nullptr);
  EXPECT_TRUE(std::holds_alternative<SettingsAction::ClearBrowserData>(change->action.value));
}

}  // namespace
}  // namespace vexa::app
