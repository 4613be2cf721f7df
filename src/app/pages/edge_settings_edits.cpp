/*
 * Saves changed browser settings, hands them to the browser and shows the outcome on every open
 * settings page. Each outcome is written to the shared status_ first and then spread by
 * update_pages, so pages opened later start with the same message. Clearing data reports twice:
 * clear_data tells whether it began, data_cleared how it ended.
 */
#include "app/pages/edge_settings_edits.h"

#include "app/pages/page_stacks.h"
#include "base/text.h"

namespace vexa::app {

namespace {

Banner message(base::TextId id, std::uint8_t tone) { return Banner{base::text_string(id), tone}; }

}  // namespace

BrowserOptions browser_options(const EdgeSettings& s) {
  BrowserOptions options;
  options.language = s.language;
  // Matched by position, so the order must follow the preferences type.
  options.preferences = {s.accelerator_keys,   s.password_autosave,
                         s.general_autofill,   s.reputation_checking,
                         s.close_confirmation, static_cast<std::uint8_t>(s.tracking_prevention)};
  return options;
}

// The opener holds this object and reads settings_ when a page is opened, so it must not outlive
// the object.
PageOpener EdgeSettingsEdits::opener() {
  return [this](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<EdgeSettingsPage>(EdgeSettings::of(settings_), status_);
  };
}

void EdgeSettingsEdits::update_pages() {
  const EdgeSettings saved = EdgeSettings::of(settings_);
  pages_.for_each([&](PageRecord& record) {
    if (auto* page = dynamic_cast<EdgeSettingsPage*>(record.page.get()))
      page->update(saved, status_);
  });
  pages_.redraw();
}

bool EdgeSettingsEdits::save(const EdgeSettings& edge) {
  // Edits go into a copy, so a failed write leaves the settings in use as they were.
  Settings next = settings_;
  edge.store_in(next);
  if (!context_.platform().preferences_store().save(next).has_value()) {
    status_.message = message(base::TextId::EdgeSettingsNotSaved, Banner::kWarning);
    update_pages();
    return true;
  }
  settings_ = std::move(next);
  const BrowserOptions options = browser_options(edge);
  browser_.set_options(options);
  status_.message = message(base::TextId::EdgeSettingsSaved, Banner::kInfo);
  // Replaces the success message when the browser does not take the preferences now, though they
  // are already stored.
  if (!browser_.set_preferences(options.preferences)) {
    status_.message = message(base::TextId::EdgeSettingsSavedRestart, Banner::kWarning);
  }
  // The language is fixed when the browser starts.
  const auto running = browser_.running_language();
  // With no browser running there is nothing to restart, so this is false.
  status_.restart_required = running && *running != edge.language;
  update_pages();
  return true;
}

bool EdgeSettingsEdits::clear_data() {
  status_.message = browser_.clear_data()
                        ? message(base::TextId::EdgeDataClearing, Banner::kInfo)
                        : message(base::TextId::EdgeDataNotCleared, Banner::kWarning);
  update_pages();
  return true;
}

void EdgeSettingsEdits::data_cleared(bool ok) {
  status_.message = ok ? message(base::TextId::EdgeDataCleared, Banner::kInfo)
                       : message(base::TextId::EdgeDataNotCleared, Banner::kWarning);
  update_pages();
}

}  // namespace vexa::app
