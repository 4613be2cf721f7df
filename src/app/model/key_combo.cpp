/*
 * Converts between key presses, settings text, labels and KeyCombo values. A key event or typed
 * character becomes a concrete combination, which key_combo_matches compares with bindings read by
 * parse_key_spec. Parsing and writing share the two vocabulary tables, so a named key or code that
 * can be written can also be read back. Matching and exact equality share same_key and differ only
 * in how they treat the modifier state Either. The functions keep no state between calls.
 */
#include "app/model/key_combo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <variant>

#include "app/model/key_names.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

using NK = NamedKey;
using KC = KeyCode;

// The named keys a specification may name.
constexpr NK kSpecNamedKeys[] = {
    NK::Enter, NK::Tab, NK::ArrowDown, NK::ArrowLeft, NK::ArrowRight, NK::ArrowUp, NK::End,
    NK::Home, NK::PageDown, NK::PageUp, NK::Backspace, NK::Copy, NK::Cut, NK::Delete, NK::Insert,
    NK::Paste, NK::ContextMenu, NK::Escape, NK::Pause, NK::PrintScreen, NK::F1, NK::F2, NK::F3,
    NK::F4, NK::F5, NK::F6, NK::F7, NK::F8, NK::F9, NK::F10, NK::F11, NK::F12, NK::F13, NK::F14,
    NK::F15, NK::F16, NK::F17, NK::F18, NK::F19, NK::F20, NK::F21, NK::F22, NK::F23, NK::F24,
};
// Changing the table means changing this count as well, or the build stops.
static_assert(std::size(kSpecNamedKeys) == 44);

// The key codes a specification may name.
constexpr KC kSpecKeyCodes[] = {
    KC::Backquote, KC::Backslash, KC::BracketLeft, KC::BracketRight, KC::Comma, KC::Digit0,
    KC::Digit1, KC::Digit2, KC::Digit3, KC::Digit4, KC::Digit5, KC::Digit6, KC::Digit7,
    KC::Digit8, KC::Digit9, KC::Equal, KC::KeyA, KC::KeyB, KC::KeyC, KC::KeyD, KC::KeyE,
    KC::KeyF, KC::KeyG, KC::KeyH, KC::KeyI, KC::KeyJ, KC::KeyK, KC::KeyL, KC::KeyM, KC::KeyN,
    KC::KeyO, KC::KeyP, KC::KeyQ, KC::KeyR, KC::KeyS, KC::KeyT, KC::KeyU, KC::KeyV, KC::KeyW,
    KC::KeyX, KC::KeyY, KC::KeyZ, KC::Minus, KC::Period, KC::Quote, KC::Semicolon, KC::Slash,
    KC::Backspace, KC::Enter, KC::Space, KC::Tab, KC::Delete, KC::End, KC::Home, KC::Insert,
    KC::PageDown, KC::PageUp, KC::ArrowDown, KC::ArrowLeft, KC::ArrowRight, KC::ArrowUp,
    KC::Numpad0, KC::Numpad1, KC::Numpad2, KC::Numpad3, KC::Numpad4, KC::Numpad5, KC::Numpad6,
    KC::Numpad7, KC::Numpad8, KC::Numpad9, KC::NumpadAdd, KC::NumpadDecimal, KC::NumpadDivide,
    KC::NumpadEnter, KC::NumpadMultiply, KC::NumpadSubtract, KC::Escape, KC::F1, KC::F2, KC::F3,
    KC::F4, KC::F5, KC::F6, KC::F7, KC::F8, KC::F9, KC::F10, KC::F11, KC::F12, KC::F13, KC::F14,
    KC::F15, KC::F16, KC::F17, KC::F18, KC::F19, KC::F20, KC::F21, KC::F22, KC::F23, KC::F24,
};
static_assert(std::size(kSpecKeyCodes) == 102);

// A linear search of the table; parse_key_part and key_combo_spec_text both ask it, which keeps
// reading and writing in step.
bool in_spec_vocabulary(NK key) {
  return std::find(std::begin(kSpecNamedKeys), std::end(kSpecNamedKeys), key) !=
         std::end(kSpecNamedKeys);
}

bool in_spec_vocabulary(KC code) {
  return std::find(std::begin(kSpecKeyCodes), std::end(kSpecKeyCodes), code) !=
         std::end(kSpecKeyCodes);
}

// Covers the ASCII control characters, delete (127) and the control range 128 to 159 above it.
bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// Surrogates, 0xD800 to 0xDFFF, are code points but not characters, so they are refused along with
// values past the Unicode limit.
bool is_scalar_value(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Folds A to Z only; an accented capital stays as it is and remains distinct from its small form.
char32_t ascii_lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Gives Down or Up and never Either, which keeps pressed combinations concrete.
ModifierState state_of(std::uint32_t modifiers, std::uint32_t bit) {
  return (modifiers & bit) != 0 ? ModifierState::Down : ModifierState::Up;
}

// The single scalar value of a well-formed text of exactly one character.
std::optional<char32_t> single_character(std::string_view text) {
  if (text.empty() || !unicode::is_valid_utf8(text)) return std::nullopt;
  const unicode::Decoded first = unicode::decode_utf8(text, 0);
  // The first character must span the whole text, so a letter followed by a separate combining
  // accent is refused.
  if (first.length != text.size()) return std::nullopt;
  return first.cp;
}

bool modifier_key(NK key) {
  return key == NK::Alt || key == NK::Control || key == NK::Meta || key == NK::Shift;
}

// A code equals only another code, compared by its low 8 bits. For the other kinds only the field
// that kind uses is compared, so leftover values in the unused field make no difference.
bool same_key(const KeyCombo& a, const KeyCombo& b) {
  const bool a_code = a.kind == KeyComboKind::Code;
  const bool b_code = b.kind == KeyComboKind::Code;
  if (a_code || b_code) return a_code && b_code && (a.key & 0xFF) == (b.key & 0xFF);
  if (a.kind != b.kind) return false;
  return a.kind == KeyComboKind::Named ? a.key == b.key : a.character == b.character;
}

// The order of arguments matters: Either is a wildcard on the binding side only.
bool state_matches(ModifierState binding, ModifierState pressed) {
  return binding == ModifierState::Either || binding == pressed;
}

// The hexadecimal value after "char:u+": one optional "+", then hex digits only.
std::optional<std::uint32_t> parse_code_point(std::string_view digits) {
  // std::from_chars accepts no plus sign, so one is removed here: "char:u++41" arrives as "+41"
  // and gives 0x41.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // Conversion stops at the first character that is not a hex digit, so "4g" leaves end short of
  // the text and is refused. A value too big for 32 bits sets the error.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (!is_scalar_value(value)) return std::nullopt;
  return value;
}

// The text must begin with one of the three prefixes, which parse_key_spec ensures by cutting
// there. Whatever is neither "char:" nor "named:" is treated as "code:" without another check.
std::optional<KeyCombo> parse_key_part(std::string_view key_part) {
  KeyCombo combo;
  constexpr std::string_view kChar = "char:";
  constexpr std::string_view kNamed = "named:";
  constexpr std::string_view kCode = "code:";
  if (key_part.starts_with(kChar)) {
    const std::string_view rest = key_part.substr(kChar.size());
    combo.kind = KeyComboKind::Char;
    // The size test leaves "char:u+" to the single-character path, which refuses it as two
    // characters. Plain "char:u" also goes there and means the letter u.
    if (rest.starts_with("u+") && rest.size() > 2) {
      const auto value = parse_code_point(rest.substr(2));
      if (!value) return std::nullopt;
      combo.character = *value;
      return combo;
    }
    const auto c = single_character(rest);
    if (!c) return std::nullopt;
    combo.character = *c;
    return combo;
  }
  if (key_part.starts_with(kNamed)) {
    const auto key = named_key_from_name(key_part.substr(kNamed.size()));
    if (!key || !in_spec_vocabulary(*key)) return std::nullopt;
    combo.kind = KeyComboKind::Named;
    combo.key = static_cast<std::uint16_t>(*key);
    return combo;
  }
  const auto code = key_code_from_name(key_part.substr(kCode.size()));
  if (!code || !in_spec_vocabulary(*code)) return std::nullopt;
  combo.kind = KeyComboKind::Code;
  combo.key = static_cast<std::uint16_t>(*code);
  return combo;
}

// Up is left out because a parsed combination starts with every modifier Up. Either gives
// "shift?+" and Down gives "shift+".
void append_spec_modifier(std::string& out, ModifierState state, std::string_view word) {
  if (state == ModifierState::Up) return;
  out += word;
  if (state == ModifierState::Either) out += '?';
  out += '+';
}

std::string utf8_of(char32_t c) {
  std::string out;
  unicode::append_utf8(out, c);
  return out;
}

struct StyleWords {
  std::string_view ctrl, alt, shift, meta, separator;
  bool glyphs;
};

StyleWords style_words(KeyDisplayStyle style) {
  switch (style) {
    case KeyDisplayStyle::Glyphs: return {"⌃", "⌥", "⇧", "⌘", "", true};
    case KeyDisplayStyle::Super: return {"Ctrl", "Alt", "Shift", "Super", "+", false};
    case KeyDisplayStyle::Meta: return {"Ctrl", "Alt", "Shift", "Meta", "+", false};
    case KeyDisplayStyle::Windows: break;
  }
  // Reached for the Windows style and also for a value outside the enumeration.
  return {"Ctrl", "Alt", "Shift", "Win", "+", false};
}

// Keys without a glyph give none, and key_text then falls back to their display name.
std::optional<std::string_view> named_key_glyph(NK key) {
  switch (key) {
    case NK::Enter: return "↩";
    case NK::Tab: return "⇥";
    case NK::ArrowDown: return "↓";
    case NK::ArrowLeft: return "←";
    case NK::ArrowRight: return "→";
    case NK::ArrowUp: return "↑";
    case NK::End: return "↘";
    case NK::Home: return "↖";
    case NK::PageDown: return "⇟";
    case NK::PageUp: return "⇞";
    case NK::Backspace: return "⌫";
    case NK::Delete: return "⌦";
    case NK::Escape: return "⎋";
    default: return std::nullopt;
  }
}

std::optional<std::string_view> key_code_glyph(KC code) {
  switch (code) {
    case KC::Enter: return "↩";
    case KC::Tab: return "⇥";
    case KC::ArrowDown: return "↓";
    case KC::ArrowLeft: return "←";
    case KC::ArrowRight: return "→";
    case KC::ArrowUp: return "↑";
    case KC::Escape: return "⎋";
    default: return std::nullopt;
  }
}

// Letters a to z are shown as capitals and a space is spelled out, since it would be invisible in
// a label. Other characters appear unchanged.
std::string key_text(const KeyCombo& combo, bool glyphs) {
  switch (combo.kind) {
    case KeyComboKind::Char:
      if (combo.character == ' ') return "Space";
      if (combo.character >= 'a' && combo.character <= 'z') {
        return std::string(1, static_cast<char>(combo.character - ('a' - 'A')));
      }
      return utf8_of(combo.character);
    case KeyComboKind::Named: {
      const auto key = static_cast<NK>(combo.key);
      if (glyphs) {
        if (auto glyph = named_key_glyph(key)) return std::string(*glyph);
      }
      return std::string(named_key_display_name(key));
    }
    case KeyComboKind::Code: {
      const auto code = static_cast<KC>(combo.key & 0xFF);
      if (glyphs) {
        if (auto glyph = key_code_glyph(code)) return std::string(*glyph);
      }
      return std::string(key_code_display_name(code));
    }
  }
  return {};
}

}  // namespace

// Either equals only Either here, so "ctrl?" and "ctrl" count as different bindings even though
// both match a press with Ctrl down.
bool operator==(const KeyCombo& a, const KeyCombo& b) {
  return same_key(a, b) && a.shift == b.shift && a.ctrl == b.ctrl && a.alt == b.alt &&
         a.meta == b.meta;
}

// The logical key is tried first and the physical code is the fallback, so a binding to a
// character follows the keyboard layout.
std::optional<KeyCombo> key_event_to_combo(const KeyEvent& event, std::uint32_t modifiers) {
  KeyCombo combo;
  combo.shift = state_of(modifiers, modifier::shift);
  combo.ctrl = state_of(modifiers, modifier::ctrl);
  combo.alt = state_of(modifiers, modifier::alt);
  combo.meta = state_of(modifiers, modifier::meta);
  if (const auto* named = std::get_if<LogicalKey::Named>(&event.key.value)) {
    // Returns at once rather than falling through, or a lone Shift press would become a
    // combination through its physical code.
    if (modifier_key(named->key)) return std::nullopt;
    if (named->key != NK::Unidentified) {
      combo.kind = KeyComboKind::Named;
      combo.key = static_cast<std::uint16_t>(named->key);
      return combo;
    }
  } else if (const auto* character = std::get_if<LogicalKey::Character>(&event.key.value)) {
    const auto c = single_character(character->text);
    // Text of several characters or a control character is not usable here and drops to the
    // physical code, as dead and unidentified keys do.
    if (c && !is_control(*c)) {
      combo.kind = KeyComboKind::Char;
      // Shift+C arrives as "C" and is stored as "c" with shift Down, so the case of the letter
      // does not matter for matching.
      combo.character = ascii_lower(*c);
      return combo;
    }
  }
  if (event.physical_key == KC::Unidentified) return std::nullopt;
  combo.kind = KeyComboKind::Code;
  combo.key = static_cast<std::uint16_t>(event.physical_key);
  return combo;
}

std::optional<KeyCombo> typed_key_combo(std::string_view text, std::uint32_t modifiers) {
  const auto c = single_character(text);
  if (!c) return std::nullopt;
  KeyCombo combo;
  combo.kind = KeyComboKind::Char;
  if (is_control(*c)) {
    // Only 1 to 26 stand for letters, and only with Ctrl held: 3 + 96 is 99, the letter c. Escape,
    // 27, is refused even with Ctrl.
    if ((modifiers & modifier::ctrl) == 0 || *c < 1 || *c > 26) return std::nullopt;
    combo.character = *c + 96;
  } else {
    combo.character = ascii_lower(*c);
  }
  combo.ctrl = state_of(modifiers, modifier::ctrl);
  combo.shift = state_of(modifiers, modifier::shift);
  combo.alt = state_of(modifiers, modifier::alt);
  combo.meta = state_of(modifiers, modifier::meta);
  return combo;
}

// The key and all four modifiers must agree, so an extra modifier held down defeats a binding that
// has it Up.
bool key_combo_matches(const KeyCombo& binding, const KeyCombo& pressed) {
  return same_key(binding, pressed) && state_matches(binding.shift, pressed.shift) &&
         state_matches(binding.ctrl, pressed.ctrl) && state_matches(binding.alt, pressed.alt) &&
         state_matches(binding.meta, pressed.meta);
}

std::optional<KeyCombo> parse_key_spec(std::string_view text) {
  std::size_t split = std::string_view::npos;
  for (std::string_view prefix : {"char:", "named:", "code:"}) {
    // The earliest prefix wins. npos is the largest size value, so a prefix that is not found
    // never replaces one that is.
    split = std::min(split, text.find(prefix));
  }
  if (split == std::string_view::npos) return std::nullopt;

  // The key is cut off before the modifiers are split at "+", so a key that is itself a plus
  // survives: "ctrl+char:+" splits at 5 into "ctrl+" and "char:+".
  auto combo = parse_key_part(text.substr(split));
  if (!combo) return std::nullopt;

  std::string_view modifiers = text.substr(0, split);
  while (!modifiers.empty()) {
    const std::size_t plus = modifiers.find('+');
    std::string_view piece = modifiers.substr(0, plus);
    modifiers = plus == std::string_view::npos ? std::string_view{} : modifiers.substr(plus + 1);
    // The plus before the key leaves nothing after it, and doubled pluses give empty pieces; both
    // are skipped. The last plus may also be absent, so "ctrlchar:a" reads as "ctrl+char:a".
    if (piece.empty()) continue;
    ModifierState state = ModifierState::Down;
    if (piece.ends_with('?')) {
      piece.remove_suffix(1);
      state = ModifierState::Either;
    }
    // Words must match exactly, in lower case. When a modifier is repeated the last one counts:
    // "ctrl?+ctrl+" ends as Down.
    if (piece == "shift") {
      combo->shift = state;
    } else if (piece == "ctrl") {
      combo->ctrl = state;
    } else if (piece == "alt") {
      combo->alt = state;
    } else if (piece == "meta") {
      combo->meta = state;
    } else {
      return std::nullopt;
    }
  }
  return combo;
}

// Modifiers are written in one fixed order, so specifications that differ only in modifier order
// come out as the same text.
std::optional<std::string> key_combo_spec_text(const KeyCombo& combo) {
  std::string out;
  append_spec_modifier(out, combo.ctrl, "ctrl");
  append_spec_modifier(out, combo.alt, "alt");
  append_spec_modifier(out, combo.shift, "shift");
  append_spec_modifier(out, combo.meta, "meta");
  switch (combo.kind) {
    case KeyComboKind::Code: {
      const auto code = static_cast<KC>(combo.key & 0xFF);
      if (!in_spec_vocabulary(code)) return std::nullopt;
      out += "code:";
      out += key_code_name(code);
      return out;
    }
    case KeyComboKind::Named: {
      const auto key = static_cast<NK>(combo.key);
      if (!in_spec_vocabulary(key)) return std::nullopt;
      out += "named:";
      out += named_key_name(key);
      return out;
    }
    case KeyComboKind::Char: {
      const std::uint32_t c = combo.character;
      if (!is_scalar_value(c)) return std::nullopt;
      out += "char:";
      // Only ASCII letters and digits are written as themselves; others go out in hex, so a plus
      // becomes "char:u+2b" and a space "char:u+20".
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        out += static_cast<char>(c);
        return out;
      }
      std::array<char, 8> hex{};
      // The largest scalar value, 10FFFF, takes six digits, so eight places are enough and the
      // error cannot occur.
      const auto [end, error] = std::to_chars(hex.data(), hex.data() + hex.size(), c, 16);
      out += "u+";
      out.append(hex.data(), end);
      return out;
    }
  }
  return std::nullopt;
}

std::string key_combo_text(const KeyCombo& combo, KeyDisplayStyle style) {
  const StyleWords words = style_words(style);
  std::string out;
  auto add = [&](std::string_view part) {
    // The separator goes only between parts, so a combination without modifiers starts with its
    // key and no stray plus.
    if (!out.empty()) out += words.separator;
    out += part;
  };
  if (combo.ctrl == ModifierState::Down) add(words.ctrl);
  if (combo.alt == ModifierState::Down) add(words.alt);
  if (combo.shift == ModifierState::Down) add(words.shift);
  if (combo.meta == ModifierState::Down) add(words.meta);
  add(key_text(combo, words.glyphs));
  return out;
}

std::vector<KeyCombo> dedup_key_combos(const std::vector<KeyCombo>& combos) {
  std::vector<KeyCombo> out;
  out.reserve(combos.size());
  for (const KeyCombo& combo : combos) {
    // std::find uses the exact operator== above, not matching, so bindings that overlap through
    // Either are both kept.
    if (std::find(out.begin(), out.end(), combo) == out.end()) out.push_back(combo);
  }
  return out;
}

}  // namespace vexa::app
