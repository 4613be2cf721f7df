// BrowserSettingsEdits: what the browser settings page asks. Save writes the settings file, then
// hands the options to the running browser; Clear Data goes through the browser; every open
// browser settings page is brought up to date after each. It owns the last word on a save or a
// clearing that the pages show.
#pragma once

#include "app/browser/browser_panes.h"
#include "app/browser/browser_settings_page.h"
#include "app/model/app_context.h"
#include "app/model/browser_settings.h"
#include "app/model/settings.h"
#include "app/pages/page_opener.h"

namespace vexa::app {

class PageStacks;

// What the browser is started or told with: the page's language and preferences.
BrowserOptions browser_options(const BrowserSettings& browser);

class BrowserSettingsEdits {
 public:
  // The settings are the App's; a save changes them.
  BrowserSettingsEdits(AppContext& context, Settings& settings, BrowserPanes& browser,
                    PageStacks& pages)
      : context_(context), settings_(settings), browser_(browser), pages_(pages) {}

  // Builds the page for a launch of the browser settings.
  [[nodiscard]] PageOpener opener();
  // True: the pages show the outcome.
  bool save(const BrowserSettings& browser);
  bool clear_data();
  // The browser's answer to a clearing.
  void data_cleared(bool ok);

 private:
  void update_pages();

  AppContext& context_;
  Settings& settings_;
  BrowserPanes& browser_;
  PageStacks& pages_;
  BrowserSettingsStatus status_;
};

}  // namespace vexa::app
