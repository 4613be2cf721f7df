// PreferencesStore: where the settings file is and how it is loaded and saved. A save never
// loses the user's file: it replaces it atomically (temporary file, then rename), and a file
// that could not be read is first kept under another name instead of being overwritten.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/model/settings.h"

namespace vexa::app {

inline constexpr const char* kSettingsFileName = "vexa.ini";

// "vexa.ini" beside the executable when a regular file of that name is there; else "vexa.ini"
// in the folder "vexa" of the user's configuration folder ($XDG_CONFIG_HOME, else
// $HOME/.config); else beside the executable, else in the current folder.
std::filesystem::path preferences_path();
// The same rule on given facts (for tests); empty texts count as unset.
std::filesystem::path resolve_preferences_path(std::optional<std::filesystem::path> executable,
                                               std::optional<std::string> config_home,
                                               std::optional<std::string> home);

class PreferencesStore {
 public:
  PreferencesStore(std::filesystem::path path, bool browser_sections, bool container_sections);

  // A missing file gives the desktop defaults; a file that cannot be read, or is not UTF-8,
  // gives the error text.
  std::expected<Settings, std::string> load() const;
  std::expected<void, std::string> save(const Settings& settings) const;
  PreferencesStore clone_store() const { return *this; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool browser_sections_;
  bool container_sections_;
};

// A store over preferences_path() with every section.
PreferencesStore preferences_store_new(bool browser_sections, bool container_sections);

// The settings as the window finds them at start-up.
std::expected<Settings, std::string> load_startup_preferences();

}  // namespace vexa::app
