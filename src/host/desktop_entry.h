// The desktop entry: what makes the program known to the desktop's application list and
// notification service, written at start where it is missing or differs. The entry goes to
// $XDG_DATA_HOME/applications/vexa.desktop and the icon to
// $XDG_DATA_HOME/icons/hicolor/256x256/apps/vexa.png, each through a temporary file renamed
// into place, so a failed write never leaves a broken file behind.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vexa::host {

// One argument of an Exec line: quoted by the desktop-entry rules when it needs it, then
// escaped as a key-file string. None for a text a desktop entry cannot carry (a control
// character).
[[nodiscard]] std::expected<std::string, std::string> desktop_exec_argument(std::string_view argument);

// The entry's text for the program at that path.
[[nodiscard]] std::expected<std::string, std::string> desktop_entry_text(const std::filesystem::path& executable);

// $XDG_DATA_HOME, else ~/.local/share.
[[nodiscard]] std::filesystem::path user_data_home();

// Writes the icon (RGBA, size x size) and the entry under data_home, each only when its file is
// missing or holds other bytes; the error says what failed.
[[nodiscard]] std::expected<void, std::string> install_desktop_entry(const std::filesystem::path& data_home,
                                                                     const std::filesystem::path& executable,
                                                                     std::span<const std::uint8_t> icon_rgba,
                                                                     std::uint32_t icon_size);

}  // namespace vexa::host
