// Key events as the window host makes them, for tests of the keyboard code.
#pragma once

#include <optional>
#include <string>

#include "app/model/key_event.h"

namespace vexa::app::testing {

// A press of a named key.
inline KeyEvent named_key(NamedKey key, KeyCode code = KeyCode::Unidentified) {
  KeyEvent event;
  event.key.value = LogicalKey::Named{key};
  event.key_without_modifiers = event.key;
  event.physical_key = code;
  return event;
}

// A press of a key whose logical key is a character; text is what it types.
inline KeyEvent char_key(std::string character, KeyCode code = KeyCode::Unidentified,
                         std::optional<std::string> text = std::nullopt) {
  KeyEvent event;
  event.key.value = LogicalKey::Character{character};
  event.key_without_modifiers = event.key;
  event.text = text ? text : std::optional<std::string>(character);
  event.text_with_all_modifiers = event.text;
  event.physical_key = code;
  return event;
}

inline KeyEvent released(KeyEvent event) {
  event.released = true;
  event.repeat = false;
  event.text.reset();
  event.text_with_all_modifiers.reset();
  return event;
}

inline KeyEvent repeated(KeyEvent event) {
  event.repeat = true;
  return event;
}

}  // namespace vexa::app::testing
