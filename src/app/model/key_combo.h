// KeyCombo: the key combinations shortcuts are bound to, how a bound combination matches a
// pressed key, the combination of a key event or of a typed character, the key specification
// text of the settings file ("ctrl+shift?+char:+") and the label text shown for a combination.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/key_event.h"

namespace vexa::app {

enum class ModifierState : std::uint8_t {
  Either = 0,  // bindings only: the modifier may be up or down
  Down = 1,
  Up = 2,
};

enum class KeyComboKind : std::uint16_t {
  Char = 0,
  Named = 1,
  Code = 2,
};

struct KeyCombo {
  KeyComboKind kind = KeyComboKind::Char;
  std::uint16_t key = 0;        // Named: the NamedKey; Code: the KeyCode in the low 8 bits
  std::uint32_t character = 0;  // Char: a Unicode scalar value
  ModifierState shift = ModifierState::Up;
  ModifierState ctrl = ModifierState::Up;
  ModifierState alt = ModifierState::Up;
  ModifierState meta = ModifierState::Up;

  // Exact equality: the same key and the same four states, Either included.
  friend bool operator==(const KeyCombo& a, const KeyCombo& b);
};

// How labels spell the modifiers: 0 "Ctrl+Alt+Shift+Win+", 1 the glyphs "⌃⌥⇧⌘" with key glyphs
// and no separator, 2 with "Super", 3 with "Meta".
enum class KeyDisplayStyle : std::uint8_t {
  Windows = 0,
  Glyphs = 1,
  Super = 2,
  Meta = 3,
};

// The concrete combination of a key press, repeat or release (every modifier Down or Up); none
// for a lone modifier key and for a key with neither a usable character nor a physical code.
[[nodiscard]] std::optional<KeyCombo> key_event_to_combo(const KeyEvent& event,
                                                         std::uint32_t modifiers);
// The combination of one character typed while modifiers are held; a control character counts
// only as Ctrl with its letter (U+0001 is Ctrl+a).
[[nodiscard]] std::optional<KeyCombo> typed_key_combo(std::string_view text,
                                                      std::uint32_t modifiers);
// Whether a bound combination matches a pressed one.
[[nodiscard]] bool key_combo_matches(const KeyCombo& binding, const KeyCombo& pressed);

// Reads a specification such as "ctrl+shift?+char:+", "ctrl+code:KeyC" or "named:F2"; none when
// any part is not in the vocabulary. Nothing is trimmed.
[[nodiscard]] std::optional<KeyCombo> parse_key_spec(std::string_view text);
// The specification that reads back to the combination; none for a key outside the vocabulary.
[[nodiscard]] std::optional<std::string> key_combo_spec_text(const KeyCombo& combo);
// The label text ("Ctrl+Shift+C", "⌃⇧C"); modifiers that are not Down are not shown.
[[nodiscard]] std::string key_combo_text(const KeyCombo& combo, KeyDisplayStyle style);
// Each combination where it first occurs (exact equality), in order.
[[nodiscard]] std::vector<KeyCombo> dedup_key_combos(const std::vector<KeyCombo>& combos);

}  // namespace vexa::app
