// The W3C names of named keys and key codes, and the shorter texts shortcut labels show for
// them.
#pragma once

#include <optional>
#include <string_view>

#include "app/model/key_event.h"

namespace vexa::app {

// The key value name ("ArrowLeft", "F5", "BrowserBack").
[[nodiscard]] std::string_view named_key_name(NamedKey key);
// The code name ("KeyA", "Numpad0", "F13"); "Unidentified" for a value no key has.
[[nodiscard]] std::string_view key_code_name(KeyCode code);
[[nodiscard]] std::optional<NamedKey> named_key_from_name(std::string_view name);
[[nodiscard]] std::optional<KeyCode> key_code_from_name(std::string_view name);

// Label texts: Enter, Tab, Esc, Up, Page Down and the like; other keys show their name.
[[nodiscard]] std::string_view named_key_display_name(NamedKey key);
// Label texts: ",", "0" to "9", "=", "L", "-", "Tab", "Num 0" to "Num 9", "Num +", "Num -";
// other codes show their name.
[[nodiscard]] std::string_view key_code_display_name(KeyCode code);

}  // namespace vexa::app
