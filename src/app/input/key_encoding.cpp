/*
 * Turns one key event into the bytes a session's program receives. encode_key_for_session picks
 * the road by encoding: the engine's encoder, a win32 record, or the engine first with plain text
 * behind it. The engine road first finds an engine key through engine_key_for_event, then fills a
 * record with modifiers, text and the US-layout character, and hands it to the terminal. A none
 * result means that road had nothing to send, and the fallbacks are built on it. The functions
 * keep no state of their own; keyboard state comes in from the caller.
 */
#include "app/input/key_encoding.h"

#include <variant>

#include "unicode/utf8.h"

namespace vexa::app {

namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Decodes UTF-8 instead of looking at bytes, because continuation bytes overlap the C1 range:
// "\xc3\x89" holds the byte 0x89 but decodes to U+00C9, which is no control. Empty text has none.
bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, i);
    if (is_control(d.cp)) return true;
    i += d.length;
  }
  return false;
}

// Casts without a range check, so each caller must first bound the number to a stretch where both
// enums run in step.
vt::Key key_at(int value) { return static_cast<vt::Key>(value); }

std::optional<vt::Key> key_for_named(NamedKey key) {
  switch (key) {
    case NamedKey::Enter: return vt::Key::enter;
    case NamedKey::Tab: return vt::Key::tab;
    case NamedKey::ArrowDown: return vt::Key::arrow_down;
    case NamedKey::ArrowLeft: return vt::Key::arrow_left;
    case NamedKey::ArrowRight: return vt::Key::arrow_right;
    case NamedKey::ArrowUp: return vt::Key::arrow_up;
    case NamedKey::End: return vt::Key::end;
    case NamedKey::Home: return vt::Key::home;
    case NamedKey::PageDown: return vt::Key::page_down;
    case NamedKey::PageUp: return vt::Key::page_up;
    case NamedKey::Backspace: return vt::Key::backspace;
    case NamedKey::Delete: return vt::Key::del;
    case NamedKey::Insert: return vt::Key::insert;
    case NamedKey::Paste: return vt::Key::paste;
    case NamedKey::Escape: return vt::Key::escape;
    // None lets engine_key_for_event go on to the typed text.
    default: return std::nullopt;
  }
}

// Finds the key that types c on a US layout, shifted or not: '{' and '[' both give bracket_left.
// Shifted digits are not mapped, so '!' gives none.
std::optional<vt::Key> key_for_char(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return key_at(static_cast<int>(vt::Key::a) + (c - 'a'));
  if (c >= '0' && c <= '9') return key_at(static_cast<int>(vt::Key::digit_0) + (c - '0'));
  switch (c) {
    case ' ': return vt::Key::space;
    case '"': case '\'': return vt::Key::quote;
    case '+': case '=': return vt::Key::equal;
    case ',': case '<': return vt::Key::comma;
    case '-': case '_': return vt::Key::minus;
    case '.': case '>': return vt::Key::period;
    case '/': case '?': return vt::Key::slash;
    case ':': case ';': return vt::Key::semicolon;
    case '[': case '{': return vt::Key::bracket_left;
    case '\\': case '|': return vt::Key::backslash;
    case ']': case '}': return vt::Key::bracket_right;
    case '`': case '~': return vt::Key::backquote;
    default: return std::nullopt;
  }
}

}  // namespace

// Judged by the logical key, so a key remapped to Control counts whatever its physical position.
bool is_modifier_key(const KeyEvent& event) {
  const auto* named = std::get_if<LogicalKey::Named>(&event.key.value);
  if (named == nullptr) return false;
  return named->key == NamedKey::Alt || named->key == NamedKey::Control ||
         named->key == NamedKey::Meta || named->key == NamedKey::Shift;
}

std::optional<vt::Key> engine_key_for_event(const KeyEvent& event) {
  const int code = static_cast<int>(event.physical_key);
  // The low codes follow the engine's order one place behind: KeyA is 19 here and 20 there. These
  // offsets tie the two enums together, so inserting or reordering a value in either one shifts
  // the result.
  if (code <= 63) return key_at(code + 1);
  if (code >= 72 && code <= 102) return key_at(code - 4);
  // Code 103 has no place in this run, hence the different offset: 102 gives 98 and 104 gives 99,
  // with no gap between them.
  if (code >= 104 && code <= 111) return key_at(code - 5);
  switch (event.physical_key) {
    case KeyCode::NumpadMultiply: return vt::Key::numpad_multiply;
    case KeyCode::NumpadSubtract: return vt::Key::numpad_subtract;
    case KeyCode::Escape: return vt::Key::escape;
    case KeyCode::Copy: return vt::Key::copy;
    case KeyCode::Cut: return vt::Key::cut;
    case KeyCode::Paste: return vt::Key::paste;
    default: break;
  }
  // F1 to F12 are 160 to 171, so 171 gives f1 + 11. Later function keys go on to the lookups
  // below.
  if (code >= 160 && code <= 171) return key_at(static_cast<int>(vt::Key::f1) + (code - 160));
  if (const auto* named = std::get_if<LogicalKey::Named>(&event.key.value)) {
    if (auto key = key_for_named(named->key)) return key;
  }
  if (const auto* character = std::get_if<LogicalKey::Character>(&event.key.value)) {
    // Looks at the logical key, so a space is found even when the event carries no text.
    if (character->text == " ") return vt::Key::space;
  }
  // One byte means one ASCII character; a UTF-8 character of several bytes skips this lookup.
  if (event.text && event.text->size() == 1) {
    const char c = (*event.text)[0];
    if (c >= 0x20 && c <= 0x7E) {
      if (auto key = key_for_char(c)) return key;
    }
  }
  // A character from a key the layout does not place (a keysym mapped to a spare keycode for
  // the moment, as xdotool and auto-typing tools do) is text from no known key.
  if (std::holds_alternative<LogicalKey::Character>(event.key.value) && event.text &&
      !event.text->empty() && !has_control(*event.text)) {
    // Returning a key matters here: on none, encode_key_with_engine stops, and the Engine encoding
    // has no text fallback that would still send an "é".
    return vt::Key::unidentified;
  }
  return std::nullopt;
}

char32_t unshifted_code_point(KeyCode key) {
  using namespace std::string_view_literals;
  // By physical key 0 to 49; the three international keys have none.
  static constexpr std::string_view kTable = "`\\[],0123456789=\0\0\0abcdefghijklmnopqrstuvwxyz-.';/"sv;
  const auto code = static_cast<std::size_t>(key);
  if (code == static_cast<std::size_t>(KeyCode::Space)) return U' ';
  // The table's size is 50 because the sv literal counts the embedded zeros; built from a plain C
  // string it would end at the first one, after 16 characters.
  if (code >= kTable.size()) return 0;
  return static_cast<char32_t>(static_cast<unsigned char>(kTable[code]));
}

std::optional<session::Bytes> encode_key_with_engine(const KeyEvent& event,
                                                       std::uint32_t modifiers,
                                                       terminal::Terminal& terminal) {
  const std::optional<vt::Key> key = engine_key_for_event(event);
  if (!key) return std::nullopt;
  // Bits above the low four are dropped before the engine sees them.
  const auto mods = static_cast<std::uint16_t>(modifiers & 0x0F);
  const bool ctrl = mods & modifier::ctrl;
  const bool alt = mods & modifier::alt;
  const bool meta = mods & modifier::meta;
  vt::KeyEvent record;
  record.key = *key;
  record.mods = mods;
  // Text with a control character is left out, and the record then describes the key by its code
  // and modifiers alone.
  if (event.text && !has_control(*event.text)) {
    record.text = *event.text;
    if (!ctrl) {
      // Shift went into making the text, as in Shift+a typing "A", so it is marked as used up.
      // With Alt or Meta held nothing is.
      record.consumed_mods = !alt && !meta ? (mods & modifier::shift) : 0;
    } else if (alt && !meta) {
      // Ctrl+Alt is AltGr on many layouts: when it typed something else than the plain key, the
      // layout used both up.
      const auto* plain = std::get_if<LogicalKey::Character>(&event.key_without_modifiers.value);
      // Compares the typed text with the unmodified key, ignoring ASCII case: "q" against "Q" is
      // the same, "@" against "q" is not. Without a plain character there is nothing to compare,
      // and both modifiers stay.
      bool same = plain != nullptr && plain->text.size() == event.text->size();
      for (std::size_t i = 0; same && i < plain->text.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        same = lower(plain->text[i]) == lower((*event.text)[i]);
      }
      if (plain != nullptr && !same) {
        // Ctrl and Alt leave the record, or the engine would encode a chord instead of the
        // character.
        record.mods = mods & modifier::shift;
        record.consumed_mods = mods & modifier::shift;
      }
    }
  }
  // Release is tested first, so it wins over a repeat flag.
  record.action = event.released ? vt::KeyAction::release
                  : event.repeat ? vt::KeyAction::repeat
                                 : vt::KeyAction::press;
  record.unshifted_codepoint = unshifted_code_point(event.physical_key);
  record.composing = std::holds_alternative<LogicalKey::Dead>(event.key.value);
  const std::optional<std::string> bytes = terminal.encode_key(record);
  // Empty output counts as none, which lets EngineThenText try the plain text.
  if (!bytes || bytes->empty()) return std::nullopt;
  return session::Bytes(bytes->begin(), bytes->end());
}

std::optional<session::Bytes> encode_plain_text(const KeyEvent& event, std::uint32_t modifiers) {
  if (event.released || (modifiers & (modifier::ctrl | modifier::alt | modifier::meta))) {
    return std::nullopt;
  }
  // Shift is not among the refused modifiers, since it is already part of the text.
  const std::optional<std::string>& text =
      event.text_with_all_modifiers ? event.text_with_all_modifiers : event.text;
  if (!text || has_control(*text)) return std::nullopt;
  return session::Bytes(text->begin(), text->end());
}

std::optional<session::Bytes> encode_key_for_session(const KeyEvent& event,
                                                       std::uint32_t modifiers,
                                                       terminal::Terminal& terminal,
                                                       InputEncoding encoding,
                                                       const Win32KeyboardState& keyboard) {
  switch (encoding) {
    case InputEncoding::Engine:
      return encode_key_with_engine(event, modifiers, terminal);
    case InputEncoding::Win32Records:
      // The keyboard state is read, not updated, so the event must have been observed before this
      // call. Without a record the plain text is sent.
      if (auto record = keyboard.encode(event)) {
        return session::Bytes(record->begin(), record->end());
      }
      return encode_plain_text(event, modifiers);
    case InputEncoding::EngineThenText:
      // Leaves the switch for the two steps below; the Engine case returned above and never gets
      // the text fallback.
      break;
  }
  if (auto bytes = encode_key_with_engine(event, modifiers, terminal)) return bytes;
  return encode_plain_text(event, modifiers);
}

}  // namespace vexa::app
