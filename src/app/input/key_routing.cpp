/*
 * Remembers, for each physical key that is down, the session and encoding its press went to, so
 * that the release can follow it. A press through route writes the entry; route or
 * take_held_release removes it on release, whichever sees that release. Apart from this, a latch
 * tracks the Escape stroke that cleared a selection.
 */
#include "app/input/key_routing.h"

#include <variant>

namespace vexa::app {

namespace {

// Either the logical or the physical key is enough, so a remapped Escape counts in both
// directions.
bool is_escape(const KeyEvent& event) {
  const auto* named = std::get_if<LogicalKey::Named>(&event.key.value);
  return (named != nullptr && named->key == NamedKey::Escape) ||
         event.physical_key == KeyCode::Escape;
}

}  // namespace

void KeyRouting::set_modifiers(std::uint32_t modifiers) {
  modifiers_ = modifiers;
  win32_keys_.sync_modifiers(modifiers);
}

KeyRoute KeyRouting::route(const KeyEvent& event, SessionId active, InputEncoding current) {
  const auto code = static_cast<std::uint8_t>(event.physical_key);
  if (!event.released) {
    // Repeats come through here too and overwrite the entry, so the release follows the latest
    // down event.
    pressed_[code] = {active, current};
    return {KeyDestination::Active, active, current};
  }
  const auto found = pressed_.find(code);
  if (found == pressed_.end()) {
    // A release without a press here only makes sense to a program that wants every release.
    if (current != InputEncoding::Win32Records) return {KeyDestination::Nowhere, active, current};
    return {KeyDestination::Active, active, current};
  }
  // Copied first, because erase invalidates the iterator.
  const PressedKey pressed = found->second;
  pressed_.erase(found);
  // The program that saw the key go down gets it back up, or would keep it held.
  if (pressed.session != active) {
    return {KeyDestination::PressSession, pressed.session, pressed.encoding};
  }
  // Uses the press's encoding even if the program has switched modes since.
  return {KeyDestination::Active, active, pressed.encoding};
}

std::optional<KeyRoute> KeyRouting::take_held_release(const KeyEvent& event) {
  if (!event.released) return std::nullopt;
  const auto found = pressed_.find(static_cast<std::uint8_t>(event.physical_key));
  if (found == pressed_.end()) return std::nullopt;
  const PressedKey pressed = found->second;
  pressed_.erase(found);
  return KeyRoute{KeyDestination::PressSession, pressed.session, pressed.encoding};
}

EscapeStep KeyRouting::escape(const KeyEvent& event, bool selected) {
  if (!is_escape(event)) return EscapeStep::Pass;
  if (escape_latch_) {
    if (event.released) {
      escape_latch_ = false;
      return EscapeStep::Swallow;
    }
    if (event.repeat) return EscapeStep::Swallow;
    // A fresh press while latched means the earlier release never arrived here; the stroke is
    // judged anew.
    escape_latch_ = selected;
    return selected ? EscapeStep::ClearSelection : EscapeStep::Pass;
  }
  if (!event.released && selected) {
    escape_latch_ = true;
    return EscapeStep::ClearSelection;
  }
  return EscapeStep::Pass;
}

}  // namespace vexa::app
