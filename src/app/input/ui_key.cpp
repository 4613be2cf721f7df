/*
 * Turns key events into the codes that menus, dialogs and pages act on, without keeping state. The
 * two UiKey lookups try named keys first and typed text second, and key_navigation_code hands
 * whatever it does not claim to key_event_text_char. page_command_for_key stands apart and matches
 * fixed shortcuts. An empty result means that the key has no meaning for that lookup.
 */
#include "app/input/ui_key.h"

#include <variant>

#include "unicode/utf8.h"

namespace vexa::app {
namespace {

// The space, 0x20, is not a control character; DEL at 0x7F and the C1 range up to 0x9F are.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The first character of the text that is not a control character.
std::optional<UiKey> first_printable(std::string_view text) {
  // The loop header has no step: each pass moves on by the decoded length, so progress depends on
  // that length being above zero.
  for (std::size_t pos = 0; pos < text.size();) {
    const unicode::Decoded d = unicode::decode_utf8(text, pos);
    pos += d.length;
    if (!is_control(d.cp)) return d.cp;
  }
  return std::nullopt;
}

std::optional<NamedKey> named(const KeyEvent& event) {
  if (const auto* n = std::get_if<LogicalKey::Named>(&event.key.value)) return n->key;
  return std::nullopt;
}

// The one-byte character of a character key, lower-cased for ASCII letters.
std::optional<char> single_char(const KeyEvent& event) {
  const auto* c = std::get_if<LogicalKey::Character>(&event.key.value);
  // The size is in bytes, so a letter such as é, two bytes in UTF-8, gives nothing.
  if (c == nullptr || c->text.size() != 1) return std::nullopt;
  const char ch = c->text[0];
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

}  // namespace

std::optional<UiKey> key_event_text_char(const KeyEvent& event, std::uint32_t modifiers) {
  if ((modifiers & modifier::alt) != 0) return std::nullopt;
  if (const auto key = named(event)) {
    switch (*key) {
      case NamedKey::Enter: return ui_key::Activate;
      case NamedKey::Escape: return ui_key::Cancel;
      case NamedKey::Tab:
        return (modifiers & modifier::shift) != 0 ? ui_key::Previous : ui_key::Next;
      case NamedKey::ArrowLeft: return ui_key::Previous;
      case NamedKey::ArrowRight: return ui_key::Next;
      default: break;
    }
  }
  // This comes after the named keys on purpose: Ctrl+Enter still activates, while Ctrl+A types
  // nothing.
  if ((modifiers & (modifier::ctrl | modifier::meta)) != 0) return std::nullopt;
  if (event.text) {
    // Text made only of control characters does not end the search; the character key below is
    // tried next.
    if (const auto c = first_printable(*event.text)) return c;
  }
  if (const auto* c = std::get_if<LogicalKey::Character>(&event.key.value)) {
    return first_printable(c->text);
  }
  return std::nullopt;
}

std::optional<UiKey> key_navigation_code(const KeyEvent& event, std::uint32_t modifiers) {
  const auto key = named(event);
  // Alt has to be settled before the switch, or Alt+ArrowLeft would come out as Left instead of
  // Back.
  if ((modifiers & modifier::alt) != 0) {
    if (key == NamedKey::ArrowLeft) return ui_key::Back;
    return std::nullopt;
  }
  if (key) {
    switch (*key) {
      case NamedKey::ArrowLeft: return ui_key::Left;
      case NamedKey::ArrowRight: return ui_key::Right;
      case NamedKey::ArrowUp: return ui_key::Up;
      case NamedKey::ArrowDown: return ui_key::Down;
      case NamedKey::PageUp: return ui_key::PageUp;
      case NamedKey::PageDown: return ui_key::PageDown;
      case NamedKey::Home: return ui_key::Home;
      case NamedKey::End: return ui_key::End;
      case NamedKey::ContextMenu: return ui_key::Menu;
      case NamedKey::Backspace:
      case NamedKey::BrowserBack: return ui_key::Back;
      case NamedKey::F10:
        if ((modifiers & modifier::shift) != 0) return ui_key::Menu;
        return std::nullopt;
      default: break;
    }
  }
  // Enter, Escape and Tab get their codes here. The arrows have already returned, so ArrowLeft as
  // Previous is seen only by direct callers of key_event_text_char.
  return key_event_text_char(event, modifiers);
}

std::optional<std::uint8_t> page_command_for_key(const KeyEvent& event, std::uint32_t modifiers) {
  const bool alt = (modifiers & modifier::alt) != 0;
  const bool ctrl = (modifiers & modifier::ctrl) != 0;
  const bool shift = (modifiers & modifier::shift) != 0;
  const auto key = named(event);
  // An empty key compares unequal to every NamedKey, so these tests need no check of their own.
  if (key == NamedKey::ArrowUp && alt && !ctrl) return 0;
  if (alt) return std::nullopt;
  if (key == NamedKey::F2) return 1;
  if (key == NamedKey::Delete && !ctrl && !shift) return 2;
  if (key == NamedKey::F5) return 3;
  // Lower-casing lets the N that Shift produces match 'n' below.
  const auto c = single_char(event);
  if (c == 'n' && ctrl && shift) return 4;
  if (c == 'c' && ctrl && !shift) return 5;
  return std::nullopt;
}

}  // namespace vexa::app
