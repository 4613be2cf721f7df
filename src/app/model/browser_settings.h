// BrowserSettings: the browser part of the settings, as the browser settings page edits it.
#pragma once

#include <optional>
#include <string>

#include "app/model/settings.h"

namespace vexa::app {

struct BrowserSettings {
  std::optional<std::string> language;  // none: the system's
  bool accelerator_keys = true;
  bool password_autosave = false;
  bool general_autofill = true;
  bool reputation_checking = true;
  bool close_confirmation = true;
  TrackingPrevention tracking_prevention = TrackingPrevention::Balanced;

  [[nodiscard]] static BrowserSettings of(const Settings& settings);
  void store_in(Settings& settings) const;
  friend bool operator==(const BrowserSettings&, const BrowserSettings&) = default;
};

}  // namespace vexa::app
