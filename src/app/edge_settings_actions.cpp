// The browser settings in the App: the page's opener, Save (the settings file, then the running
// browser), Clear Data through the browser, and every open browser settings page brought up to
// date after each.
#include "app/app.h"
#include "app/browser/edge_settings_page.h"
#include "base/text.h"

namespace vexa::app {

namespace {

Banner message(base::TextId id, std::uint8_t tone) { return Banner{base::text_string(id), tone}; }

// The values go in by position, so their order must follow that of the fields in
// BrowserPreferences.
BrowserPreferences preferences_of(const EdgeSettings& s) {
  return {s.accelerator_keys,   s.password_autosave, s.general_autofill,
          s.reputation_checking, s.close_confirmation, static_cast<std::uint8_t>(s.tracking_prevention)};
}

}  // namespace

void App::register_edge_settings_page() {
  // The lambda reads the settings and status when a page is opened, not at registration, so a new
  // page starts from the latest save.
  set_page_opener(Applet::EdgeSettings, [this](const LaunchRequest&) -> std::unique_ptr<Page> {
    return std::make_unique<EdgeSettingsPage>(EdgeSettings::of(settings_), edge_status_);
  });
}

void App::update_edge_pages() {
  const EdgeSettings saved = EdgeSettings::of(settings_);
  // Pages of another type fail the cast and are skipped.
  pages_.for_each([&](PageRecord& record) {
    if (auto* page = dynamic_cast<EdgeSettingsPage*>(record.page.get())) page->update(saved, edge_status_);
  });
  redraw_pages();
}

bool App::save_edge_settings(const EdgeSettings& edge) {
  // The edit goes into a copy, so a failed save leaves settings_, the browser and restart_required
  // as they were.
  Settings next = settings_;
  edge.store_in(next);
  if (!platform_->preferences_store().save(next).has_value()) {
    edge_status_.message = message(base::TextId::EdgeSettingsNotSaved, Banner::kWarning);
    update_edge_pages();
    return true;
  }
  settings_ = std::move(next);
  BrowserOptions options;
  options.language = edge.language;
  options.preferences = preferences_of(edge);
  browser_.set_options(options);
  edge_status_.message = message(base::TextId::EdgeSettingsSaved, Banner::kInfo);
  // A refusal here doesn't undo the save: it only replaces the message set just above.
  if (!browser_.set_preferences(options.preferences)) {
    edge_status_.message = message(base::TextId::EdgeSettingsSavedRestart, Banner::kWarning);
  }
  // The language is fixed when the browser starts.
  const auto running = browser_.running_language();
  // With no running language this is false. If the browser runs in "en", saving "de" sets it and
  // saving "en" again clears it.
  edge_status_.restart_required = running && *running != edge.language;
  update_edge_pages();
  return true;
}

bool App::clear_browser_data() {
  // True here only reports that clearing has begun; browsing_data_cleared later replaces the
  // message with the result.
  edge_status_.message = browser_.clear_data()
                             ? message(base::TextId::EdgeDataClearing, Banner::kInfo)
                             : message(base::TextId::EdgeDataNotCleared, Banner::kWarning);
  update_edge_pages();
  return true;
}

void App::browsing_data_cleared(bool ok) {
  edge_status_.message = ok ? message(base::TextId::EdgeDataCleared, Banner::kInfo)
                            : message(base::TextId::EdgeDataNotCleared, Banner::kWarning);
  update_edge_pages();
}

}  // namespace vexa::app
