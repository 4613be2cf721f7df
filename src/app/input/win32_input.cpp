/*
 * Encodes key events as win32-input-mode records and tracks the keyboard state those records
 * report. encode_win32_input finds the physical key in a table, settles the virtual key, updates
 * the modifier bytes and then writes the sequence from them. Win32KeyboardState holds the 256
 * bytes: observe and sync_modifiers change them, while encode and modifier_release work on copies.
 * Lock toggles change only in observe, so an event has to pass through it before its record can
 * show the new lock state.
 */
#include "app/input/win32_input.h"

#include <utility>
#include <variant>

#include "unicode/utf8.h"

namespace vexa::app {

namespace {

using KC = KeyCode;

// Virtual keys.
constexpr std::uint8_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kCapital = 0x14;
constexpr std::uint8_t kNumLock = 0x90, kScroll = 0x91;
constexpr std::uint8_t kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2, kRControl = 0xA3;
constexpr std::uint8_t kLMenu = 0xA4, kRMenu = 0xA5;

// Control-key state bits.
constexpr std::uint32_t kRightAltPressed = 0x0001, kLeftAltPressed = 0x0002;
constexpr std::uint32_t kRightCtrlPressed = 0x0004, kLeftCtrlPressed = 0x0008;
constexpr std::uint32_t kShiftPressed = 0x0010, kNumLockOn = 0x0020, kScrollLockOn = 0x0040;
constexpr std::uint32_t kCapsLockOn = 0x0080, kEnhancedKey = 0x0100;

// The two bits in use of each state byte: held, and toggled on for a lock key.
constexpr std::uint8_t kDown = 0x80, kToggled = 0x01;

struct KeyRow {
  KC code;
  std::uint16_t scan;  // the set-1 make code; extended keys carry E0 in the high byte
  std::uint8_t vk;     // the virtual key of a US layout; 0 where it has none
};

// Looked up by code alone, so the order of rows is free. Both sides of a modifier share the
// generic virtual key; the scan code tells them apart. NumLock and Pause share the low byte 0x45
// and differ in the E0 mark and the virtual key.
constexpr KeyRow kKeys[] = {
    {KC::Backquote, 0x29, 0xC0}, {KC::Backslash, 0x2B, 0xDC}, {KC::Backspace, 0x0E, 0x08},
    {KC::BracketLeft, 0x1A, 0xDB}, {KC::BracketRight, 0x1B, 0xDD}, {KC::Comma, 0x33, 0xBC},
    {KC::Digit0, 0x0B, 0x30}, {KC::Digit1, 0x02, 0x31}, {KC::Digit2, 0x03, 0x32},
    {KC::Digit3, 0x04, 0x33}, {KC::Digit4, 0x05, 0x34}, {KC::Digit5, 0x06, 0x35},
    {KC::Digit6, 0x07, 0x36}, {KC::Digit7, 0x08, 0x37}, {KC::Digit8, 0x09, 0x38},
    {KC::Digit9, 0x0A, 0x39}, {KC::Equal, 0x0D, 0xBB}, {KC::IntlBackslash, 0x56, 0xE2},
    {KC::IntlRo, 0x73, 0xC1}, {KC::IntlYen, 0x7D, 0xDC},
    {KC::KeyA, 0x1E, 'A'}, {KC::KeyB, 0x30, 'B'}, {KC::KeyC, 0x2E, 'C'}, {KC::KeyD, 0x20, 'D'},
    {KC::KeyE, 0x12, 'E'}, {KC::KeyF, 0x21, 'F'}, {KC::KeyG, 0x22, 'G'}, {KC::KeyH, 0x23, 'H'},
    {KC::KeyI, 0x17, 'I'}, {KC::KeyJ, 0x24, 'J'}, {KC::KeyK, 0x25, 'K'}, {KC::KeyL, 0x26, 'L'},
    {KC::KeyM, 0x32, 'M'}, {KC::KeyN, 0x31, 'N'}, {KC::KeyO, 0x18, 'O'}, {KC::KeyP, 0x19, 'P'},
    {KC::KeyQ, 0x10, 'Q'}, {KC::KeyR, 0x13, 'R'}, {KC::KeyS, 0x1F, 'S'}, {KC::KeyT, 0x14, 'T'},
    {KC::KeyU, 0x16, 'U'}, {KC::KeyV, 0x2F, 'V'}, {KC::KeyW, 0x11, 'W'}, {KC::KeyX, 0x2D, 'X'},
    {KC::KeyY, 0x15, 'Y'}, {KC::KeyZ, 0x2C, 'Z'},
    {KC::Minus, 0x0C, 0xBD}, {KC::Period, 0x34, 0xBE}, {KC::Quote, 0x28, 0xDE},
    {KC::Semicolon, 0x27, 0xBA}, {KC::Slash, 0x35, 0xBF},
    {KC::AltLeft, 0x38, kMenu}, {KC::AltRight, 0xE038, kMenu}, {KC::CapsLock, 0x3A, kCapital},
    {KC::ContextMenu, 0xE05D, 0x5D}, {KC::ControlLeft, 0x1D, kControl},
    {KC::ControlRight, 0xE01D, kControl}, {KC::Enter, 0x1C, 0x0D}, {KC::MetaLeft, 0xE05B, 0x5B},
    {KC::MetaRight, 0xE05C, 0x5C}, {KC::ShiftLeft, 0x2A, kShift}, {KC::ShiftRight, 0x36, kShift},
    {KC::Space, 0x39, 0x20}, {KC::Tab, 0x0F, 0x09},
    {KC::Convert, 0x79, 0x1C}, {KC::Lang1, 0x72, 0x15}, {KC::Lang2, 0x71, 0x19},
    {KC::Lang3, 0x78, 0xF1}, {KC::Lang4, 0x77, 0xF2}, {KC::KanaMode, 0x70, 0x15},
    {KC::NonConvert, 0x7B, 0x1D},
    {KC::Delete, 0xE053, 0x2E}, {KC::End, 0xE04F, 0x23}, {KC::Home, 0xE047, 0x24},
    {KC::Insert, 0xE052, 0x2D}, {KC::PageDown, 0xE051, 0x22}, {KC::PageUp, 0xE049, 0x21},
    {KC::ArrowDown, 0xE050, 0x28}, {KC::ArrowLeft, 0xE04B, 0x25}, {KC::ArrowRight, 0xE04D, 0x27},
    {KC::ArrowUp, 0xE048, 0x26}, {KC::NumLock, 0xE045, kNumLock},
    {KC::Numpad0, 0x52, 0x60}, {KC::Numpad1, 0x4F, 0x61}, {KC::Numpad2, 0x50, 0x62},
    {KC::Numpad3, 0x51, 0x63}, {KC::Numpad4, 0x4B, 0x64}, {KC::Numpad5, 0x4C, 0x65},
    {KC::Numpad6, 0x4D, 0x66}, {KC::Numpad7, 0x47, 0x67}, {KC::Numpad8, 0x48, 0x68},
    {KC::Numpad9, 0x49, 0x69}, {KC::NumpadAdd, 0x4E, 0x6B}, {KC::NumpadComma, 0x7E, 0xC2},
    {KC::NumpadDecimal, 0x53, 0x6E}, {KC::NumpadDivide, 0xE035, 0x6F},
    {KC::NumpadEnter, 0xE01C, 0x0D}, {KC::NumpadEqual, 0x59, 0x92},
    {KC::NumpadMultiply, 0x37, 0x6A}, {KC::NumpadSubtract, 0x4A, 0x6D},
    {KC::Escape, 0x01, 0x1B},
    {KC::F1, 0x3B, 0x70}, {KC::F2, 0x3C, 0x71}, {KC::F3, 0x3D, 0x72}, {KC::F4, 0x3E, 0x73},
    {KC::F5, 0x3F, 0x74}, {KC::F6, 0x40, 0x75}, {KC::F7, 0x41, 0x76}, {KC::F8, 0x42, 0x77},
    {KC::F9, 0x43, 0x78}, {KC::F10, 0x44, 0x79}, {KC::F11, 0x57, 0x7A}, {KC::F12, 0x58, 0x7B},
    {KC::F13, 0x64, 0x7C}, {KC::F14, 0x65, 0x7D}, {KC::F15, 0x66, 0x7E}, {KC::F16, 0x67, 0x7F},
    {KC::F17, 0x68, 0x80}, {KC::F18, 0x69, 0x81}, {KC::F19, 0x6A, 0x82}, {KC::F20, 0x6B, 0x83},
    {KC::F21, 0x6C, 0x84}, {KC::F22, 0x6D, 0x85}, {KC::F23, 0x6E, 0x86}, {KC::F24, 0x76, 0x87},
    {KC::PrintScreen, 0xE037, 0x2C}, {KC::ScrollLock, 0x46, kScroll}, {KC::Pause, 0x45, 0x13},
    {KC::BrowserBack, 0xE06A, 0xA6}, {KC::BrowserFavorites, 0xE066, 0xAB},
    {KC::BrowserForward, 0xE069, 0xA7}, {KC::BrowserHome, 0xE032, 0xAC},
    {KC::BrowserRefresh, 0xE067, 0xA8}, {KC::BrowserSearch, 0xE065, 0xAA},
    {KC::BrowserStop, 0xE068, 0xA9}, {KC::LaunchApp1, 0xE06B, 0xB6},
    {KC::LaunchApp2, 0xE021, 0xB7}, {KC::LaunchMail, 0xE06C, 0xB4},
    {KC::MediaPlayPause, 0xE022, 0xB3}, {KC::MediaSelect, 0xE06D, 0xB5},
    {KC::MediaStop, 0xE024, 0xB2}, {KC::MediaTrackNext, 0xE019, 0xB0},
    {KC::MediaTrackPrevious, 0xE010, 0xB1}, {KC::Power, 0xE05E, 0},
    {KC::AudioVolumeDown, 0xE02E, 0xAE}, {KC::AudioVolumeMute, 0xE020, 0xAD},
    {KC::AudioVolumeUp, 0xE030, 0xAF}, {KC::Undo, 0xE008, 0}, {KC::Paste, 0xE00A, 0},
    {KC::Cut, 0xE017, 0}, {KC::Copy, 0xE018, 0},
};

// A linear search that gives null for a key without a row, which the caller has to check.
const KeyRow* row_of(KC code) {
  for (const KeyRow& row : kKeys) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

bool is_down(const Win32KeyBytes& state, std::uint8_t vk) { return (state[vk] & kDown) != 0; }
bool is_toggled(const Win32KeyBytes& state, std::uint8_t vk) {
  return (state[vk] & kToggled) != 0;
}

// Changes the high bit only, so a lock key keeps its toggle when it goes down or up.
void set_down(Win32KeyBytes& state, std::uint8_t vk, bool down) {
  state[vk] = static_cast<std::uint8_t>(down ? state[vk] | kDown : state[vk] & ~kDown);
}

// The sided and the generic virtual key of a modifier key.
struct ModifierKeys {
  std::uint8_t side, other_side, generic;
};

// The first entry is the side of the key itself, the second the opposite side, which decides
// whether the generic key stays down.
std::optional<ModifierKeys> modifier_keys(KC code) {
  switch (code) {
    case KC::AltLeft: return ModifierKeys{kLMenu, kRMenu, kMenu};
    case KC::AltRight: return ModifierKeys{kRMenu, kLMenu, kMenu};
    case KC::ControlLeft: return ModifierKeys{kLControl, kRControl, kControl};
    case KC::ControlRight: return ModifierKeys{kRControl, kLControl, kControl};
    case KC::ShiftLeft: return ModifierKeys{kLShift, kRShift, kShift};
    case KC::ShiftRight: return ModifierKeys{kRShift, kLShift, kShift};
    default: return std::nullopt;
  }
}

void apply_modifier_event(Win32KeyBytes& state, KC code, bool pressed) {
  const auto keys = modifier_keys(code);
  if (!keys) return;
  set_down(state, keys->side, pressed);
  // The generic key is down while either side is. Letting go of left Shift with right Shift still
  // held clears 0xA0 but leaves 0x10 down.
  set_down(state, keys->generic, pressed || is_down(state, keys->other_side));
}

// The virtual key: the layout's letter for a key that types an ASCII letter (so a QWERTZ
// layout's Z key reports Z, as on Windows), else the US layout's key.
std::uint8_t virtual_key(const KeyEvent& event, const KeyRow& row) {
  if (const auto* base = std::get_if<LogicalKey::Character>(&event.key_without_modifiers.value)) {
    // Only a single ASCII letter overrides the table. A key whose layout letter is z gives 'Z',
    // 90, wherever it sits; digits, punctuation and non-ASCII letters keep the value of their row.
    if (base->text.size() == 1) {
      const char c = base->text[0];
      if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
      if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c);
    }
  }
  return row.vk;
}

// Alt and Ctrl have a bit for each side and are read from the sided keys; Shift has a single bit
// and is read from the generic key. Left Ctrl held with Caps Lock on gives 0x0008 + 0x0080 = 136.
std::uint32_t control_key_state(const Win32KeyBytes& state, bool enhanced) {
  std::uint32_t cs = 0;
  if (is_down(state, kRMenu)) cs |= kRightAltPressed;
  if (is_down(state, kLMenu)) cs |= kLeftAltPressed;
  if (is_down(state, kRControl)) cs |= kRightCtrlPressed;
  if (is_down(state, kLControl)) cs |= kLeftCtrlPressed;
  if (is_down(state, kShift)) cs |= kShiftPressed;
  if (is_toggled(state, kNumLock)) cs |= kNumLockOn;
  if (is_toggled(state, kScroll)) cs |= kScrollLockOn;
  if (is_toggled(state, kCapital)) cs |= kCapsLockOn;
  if (enhanced) cs |= kEnhancedKey;
  return cs;
}

// The one UTF-16 unit of a text of exactly one character in the basic plane.
std::optional<std::uint16_t> single_unit(const std::string& text) {
  // Empty and malformed text is turned away first, so the decoder sees at least one whole
  // character.
  if (text.empty() || !unicode::is_valid_utf8(text)) return std::nullopt;
  const unicode::Decoded d = unicode::decode_utf8(text, 0);
  // A decoded length short of the whole text means more characters follow. A code point above
  // 0xFFFF would need two UTF-16 units, and the record has room for one.
  if (d.length != text.size() || d.cp > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(d.cp);
}

// What the layout types for the key in this state when the event carries no usable text (a
// release, or several characters): the key's character, Ctrl turning letters and [ \ ] into
// their control characters and anything else into nothing; a dead key types nothing yet.
std::uint16_t layout_character(const KeyEvent& event, const Win32KeyBytes& state) {
  if (const auto* named = std::get_if<LogicalKey::Named>(&event.key.value)) {
    // These four keys have a control character of their own, whatever modifiers are held; other
    // named keys, the modifiers among them, report 0.
    switch (named->key) {
      case NamedKey::Enter: return 0x0D;
      case NamedKey::Tab: return 0x09;
      case NamedKey::Backspace: return 0x08;
      case NamedKey::Escape: return 0x1B;
      default: return 0;
    }
  }
  const auto* character = std::get_if<LogicalKey::Character>(&event.key.value);
  if (character == nullptr) return 0;
  const auto unit = single_unit(character->text);
  if (!unit) return 0;
  const bool ctrl = is_down(state, kLControl) || is_down(state, kRControl);
  const bool alt = is_down(state, kLMenu) || is_down(state, kRMenu);
  // Ctrl and Alt together keep the character, since Windows treats that pair as AltGr, which types
  // characters on many layouts.
  if (!ctrl || alt) return *unit;
  const std::uint16_t c = *unit;
  // Ctrl+C gives 'c' - 'a' + 1 = 3; both cases of a letter lead to the same control character.
  if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(c - 'A' + 1);
  if (c >= '[' && c <= ']') return static_cast<std::uint16_t>(c - '[' + 0x1B);
  return 0;
}

// Builds the release of a modifier that no real event reported. It sets no text, so the character
// field comes from layout_character, which gives 0 for a modifier.
KeyEvent modifier_release_event(KC code, NamedKey key, KeyLocation location) {
  KeyEvent event;
  event.key.value = LogicalKey::Named{key};
  event.key_without_modifiers = event.key;
  event.released = true;
  event.location = location;
  event.physical_key = code;
  return event;
}

}  // namespace

std::optional<std::string> encode_win32_input(const KeyEvent& event, Win32KeyBytes& state) {
  const KC code = event.physical_key;
  // Refused before the state is touched, as are keys without a row or a virtual key below; the
  // caller's bytes then stay as they were.
  if (code == KC::MetaLeft || code == KC::MetaRight || code == KC::Unidentified) {
    return std::nullopt;
  }
  const KeyRow* row = row_of(code);
  if (row == nullptr) return std::nullopt;
  const std::uint8_t vk = virtual_key(event, *row);
  if (vk == 0) return std::nullopt;

  // Has to come before the control-key state is computed: a press of left Shift already reports
  // Shift as held, and its release no longer does. Repeating it after observe has seen the same
  // event changes nothing.
  apply_modifier_event(state, code, !event.released);
  // Extended keys show up twice in the record: the E0 prefix becomes the enhanced bit, and only
  // the low byte is written as the scan code.
  const bool enhanced = (row->scan & 0xFF00) == 0xE000;
  const std::uint32_t cs = control_key_state(state, enhanced);

  // The text with all modifiers wins whenever it is present. If it turns out not to be a single
  // unit, layout_character decides, and event.text is not tried.
  const std::optional<std::string>& text =
      event.text_with_all_modifiers ? event.text_with_all_modifiers : event.text;
  std::uint16_t uc = 0;
  if (const auto unit = text ? single_unit(*text) : std::nullopt) {
    uc = *unit;
  } else {
    uc = layout_character(event, state);
  }

  // Pressing A with left Shift held gives 65;30;65;1;16;1 between the ESC [ and the underscore:
  // key, scan code, character, down, Shift, count.
  std::string out = "\x1b[";
  out += std::to_string(vk);
  out += ';';
  out += std::to_string(row->scan & 0xFF);
  out += ';';
  out += std::to_string(uc);
  out += ';';
  out += event.released ? '0' : '1';
  out += ';';
  out += std::to_string(cs);
  // The count is fixed at 1, so a held key is reported as one record for each event.
  out += ";1_";
  return out;
}

// Modifiers and locks take separate paths: the first call does nothing for a lock key, and the
// switch returns for everything that is not one.
void Win32KeyboardState::observe(const KeyEvent& event) {
  const bool pressed = !event.released;
  apply_modifier_event(bytes_, event.physical_key, pressed);
  std::uint8_t lock = 0;
  switch (event.physical_key) {
    case KC::CapsLock: lock = kCapital; break;
    case KC::NumLock: lock = kNumLock; break;
    case KC::ScrollLock: lock = kScroll; break;
    default: return;
  }
  // Only the first press flips the toggle. Without the repeat check, holding Caps Lock would
  // switch it back and forth, and flipping on release as well would undo each press.
  if (pressed && !event.repeat) bytes_[lock] ^= kToggled;
  set_down(bytes_, lock, pressed);
}

// The mask says whether a modifier is held but not on which side, so sides already known to be
// down are kept. Lock toggles and the Meta bit are not looked at.
void Win32KeyboardState::sync_modifiers(std::uint32_t modifiers) {
  const auto sync = [&](std::uint32_t bit, std::uint8_t left, std::uint8_t right,
                        std::uint8_t generic) {
    const bool held = (modifiers & bit) != 0;
    // The mask reports no such modifier, so both sides are cleared, including one whose release
    // never arrived.
    if (!held) {
      set_down(bytes_, left, false);
      set_down(bytes_, right, false);
    } else if (!is_down(bytes_, left) && !is_down(bytes_, right)) {
      // Held since before the window had the keyboard: the side is unknown.
      set_down(bytes_, left, true);
    }
    // Worked out last, from the sides as just corrected, so the generic key cannot disagree with
    // them.
    set_down(bytes_, generic, is_down(bytes_, left) || is_down(bytes_, right));
  };
  sync(modifier::shift, kLShift, kRShift, kShift);
  sync(modifier::ctrl, kLControl, kRControl, kControl);
  sync(modifier::alt, kLMenu, kRMenu, kMenu);
}

void Win32KeyboardState::release_all() {
  // Masking with the toggle bit clears everything else: a held and toggled lock goes from 0x81 to
  // 0x01.
  for (auto& byte : bytes_) byte = static_cast<std::uint8_t>(byte & kToggled);
}

std::optional<std::string> Win32KeyboardState::encode(const KeyEvent& event) const {
  // The encoder writes modifier changes into the state it is given; the copy keeps this method
  // const and leaves the tracking to observe.
  Win32KeyBytes copy = bytes_;
  return encode_win32_input(event, copy);
}

std::string Win32KeyboardState::modifier_release() const {
  // The array order is the order in which the releases are sent.
  static constexpr struct {
    std::uint8_t vk;
    KC code;
    NamedKey key;
    KeyLocation location;
  } kOrder[] = {
      {kLControl, KC::ControlLeft, NamedKey::Control, KeyLocation::Left},
      {kRControl, KC::ControlRight, NamedKey::Control, KeyLocation::Right},
      {kLShift, KC::ShiftLeft, NamedKey::Shift, KeyLocation::Left},
      {kRShift, KC::ShiftRight, NamedKey::Shift, KeyLocation::Right},
      {kLMenu, KC::AltLeft, NamedKey::Alt, KeyLocation::Left},
      {kRMenu, KC::AltRight, NamedKey::Alt, KeyLocation::Right},
  };
  // One copy serves the whole loop, so each release is encoded with the earlier ones already
  // applied. With left Ctrl and left Shift held, the Ctrl release reports 0x10 for Shift, and the
  // Shift release then reports 0.
  Win32KeyBytes state = bytes_;
  std::string out;
  for (const auto& entry : kOrder) {
    // Tests the tracked bytes rather than the working copy. The tracked state does not change
    // here, so a second call returns the same text.
    if (!is_down(bytes_, entry.vk)) continue;
    if (auto sequence = encode_win32_input(
            modifier_release_event(entry.code, entry.key, entry.location), state)) {
      out += *sequence;
    }
  }
  return out;
}

}  // namespace vexa::app
