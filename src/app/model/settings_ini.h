// The settings file's text format, a small INI dialect: reading is forgiving (a line or value
// that is not understood is skipped), writing is canonical (every key in a fixed order, one
// spelling per value). Pure text functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/model/settings.h"

namespace vexa::app {

// Starts from the desktop defaults and applies every accepted line; later lines win.
Settings parse_settings_ini(std::string_view text);

// Whether a key and its value fit on one settings line and read back as that key and value: no
// line break in either, and a key that is not empty, holds no "=" or "[" and is not a comment.
bool storable_setting(std::string_view key, std::string_view value);

// Entries that are not storable are left out. browser_sections: the [browser.*] sections; container_sections: [containers] and
// [container-shells].
std::string write_settings_ini(const Settings& settings, bool browser_sections,
                               bool container_sections);

// The canonical text laid over the file the user has: each key the canonical text holds takes
// its canonical value where the file has it (once), and the rest of the file stays as it is,
// comments, blank lines and keys this version does not know included. Canonical keys the file
// lacks go at the end of their section, canonical sections it lacks at the end. In the
// `owned_sections` every key is the program's: lines of theirs the canonical text lacks go.
std::string merge_settings_ini(std::string_view existing, std::string_view canonical,
                               std::span<const std::string_view> owned_sections);

}  // namespace vexa::app
