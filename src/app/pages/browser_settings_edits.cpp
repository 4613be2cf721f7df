/*
 * Carries out a save or a clearing of browser data and tells the open settings pages how it went.
 * Each request sets status_ first and then calls update_pages, which hands the same settings and
 * status to each browser settings page. The status stays between requests, so a page opened later
 * starts with the last outcome. A clearing reports twice, once when it is asked for and again
 * through data_cleared.
 */
#include "app/pages/browser_settings_edits.h"
#include "app/model/platform_services.h"

#include "app/pages/page_stacks.h"
#include "base/text.h"

namespace vexa::app {

namespace {

Banner message(base::TextId id, std::uint8_t tone) { return Banner{base::text_string(id), tone}; }

}  // namespace

BrowserOptions browser_options(const BrowserSettings& s) {
  BrowserOptions options;
  options.language = s.language;
  // Filled by position, so this order must match the order of the preference fields.
  options.preferences = {s.accelerator_keys,   s.password_autosave,
                         s.general_autofill,   s.reputation_checking,
                         s.close_confirmation, static_cast<std::uint8_t>(s.tracking_prevention)};
  return options;
}

// The opener keeps a pointer to this object, which must outlive it. Settings and status are read
// when a page is built, not when the opener is made.
PageOpener BrowserSettingsEdits::opener() {
  return [this](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<BrowserSettingsPage>(BrowserSettings::of(settings_), status_);
  };
}

void BrowserSettingsEdits::update_pages() {
  const BrowserSettings saved = BrowserSettings::of(settings_);
  // The stacks hold other kinds of page too; the cast passes over them.
  pages_.for_each([&](PageRecord& record) {
    if (auto* page = dynamic_cast<BrowserSettingsPage*>(record.page.get()))
      page->update(saved, status_);
  });
  pages_.redraw();
}

bool BrowserSettingsEdits::save(const BrowserSettings& browser) {
  // The edit goes into a copy, so a failed write leaves the settings in memory equal to what was
  // last saved.
  Settings next = settings_;
  browser.store_in(next);
  if (!context_.platform().preferences_store().save(next).has_value()) {
    status_.message = message(base::TextId::BrowserSettingsNotSaved, Banner::kWarning);
    // Nothing was applied: the pages are handed the old settings, and the browser is not told of
    // the new ones.
    update_pages();
    return true;
  }
  settings_ = std::move(next);
  const BrowserOptions options = browser_options(browser);
  browser_.set_options(options);
  status_.message = message(base::TextId::BrowserSettingsSaved, Banner::kInfo);
  // The file is already written here, so a refusal changes only the message, to one that asks for
  // a restart.
  if (!browser_.set_preferences(options.preferences)) {
    status_.message = message(base::TextId::BrowserSettingsSavedRestart, Banner::kWarning);
  }
  // The language is fixed when the browser starts.
  const auto running = browser_.running_language();
  // With no running language there is nothing to restart. Running "en" and saving "de" sets the
  // flag; saving "en" again clears it.
  status_.restart_required = running && *running != browser.language;
  update_pages();
  return true;
}

bool BrowserSettingsEdits::clear_data() {
  // A successful call means only that the clearing has begun; data_cleared replaces this message
  // at its end.
  status_.message = browser_.clear_data()
                        ? message(base::TextId::BrowserDataClearing, Banner::kInfo)
                        : message(base::TextId::BrowserDataNotCleared, Banner::kWarning);
  update_pages();
  return true;
}

void BrowserSettingsEdits::data_cleared(bool ok) {
  status_.message = ok ? message(base::TextId::BrowserDataCleared, Banner::kInfo)
                       : message(base::TextId::BrowserDataNotCleared, Banner::kWarning);
  update_pages();
}

}  // namespace vexa::app
