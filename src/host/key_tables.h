// The keyboard tables of the window host: physical keys from XKB keycodes, named keys and key
// locations from keysyms, the character a dead key combines, and the Ctrl form of a character.
// Keysyms are X11 keysym values (GDK keyvals are the same numbers).
#pragma once

#include "app/model/key_event.h"

#include <cstdint>
#include <optional>

namespace vexa::host {

// The key at an XKB keycode (the evdev code plus 8); Unidentified for keys outside the table.
app::KeyCode key_code_for_keycode(uint32_t keycode);

// The named key of a keysym; none for keys that type characters.
std::optional<app::NamedKey> named_key_for_keysym(uint32_t keysym);

app::KeyLocation key_location_for_keysym(uint32_t keysym);

// The character a dead-key keysym combines with the next key; none for other keysyms.
std::optional<char32_t> dead_key_character(uint32_t keysym);

// What Ctrl makes of a typed character: the C0 control of @, A to Z (either case) and [ \ ] ^ _.
std::optional<char32_t> control_character(char32_t c);

// U+0000-U+001F and U+007F-U+009F.
bool is_control_character(char32_t c);

}  // namespace vexa::host
