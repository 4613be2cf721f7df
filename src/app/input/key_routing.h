// KeyRouting: what the key road remembers between events: the modifiers held, the keyboard
// state win32-input-mode reports, which session got each key that is still down (so that its
// release follows it there), the Escape stroke that cleared a selection, and whether typing hid
// the pointer. Matching shortcuts, encoding and sending are the App's.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "app/input/key_encoding.h"
#include "app/input/win32_input.h"
#include "app/model/key_event.h"
#include "app/model/session.h"

namespace vexa::app {

enum class KeyDestination : std::uint8_t {
  Active,        // the active session
  PressSession,  // the session that got the press, no longer the active one
  Nowhere,       // a release whose press no session saw, for a program that wants none
};

struct KeyRoute {
  KeyDestination to = KeyDestination::Nowhere;
  SessionId session;  // where it goes
  InputEncoding encoding = InputEncoding::Engine;
};

// What an Escape stroke does around a selection.
enum class EscapeStep : std::uint8_t {
  Pass,            // not for the selection: the key goes on
  Swallow,         // the repeat or release of a stroke that cleared a selection
  ClearSelection,  // the selection goes and the key with it
};

class KeyRouting {
 public:
  // The window reported the modifiers held.
  void set_modifiers(std::uint32_t modifiers);
  std::uint32_t modifiers() const { return modifiers_; }
  // Every key event of the window, before it is dispatched. A press marks the keyboard as in
  // use; pages and dialogs that open then show their focus.
  void observe(const KeyEvent& event) {
    win32_keys_.observe(event);
    if (!event.released) keyboard_in_use_ = true;
  }
  // A mouse button went down: the pointer is what the user works with now.
  void note_pointer_button() { keyboard_in_use_ = false; }
  bool keyboard_in_use() const { return keyboard_in_use_; }
  // The window lost the keyboard: nothing is held any more.
  void keyboard_lost() { win32_keys_.release_all(); }
  const Win32KeyboardState& win32_keys() const { return win32_keys_; }

  // Where a key for the active session goes, in which encoding. A press goes to the active
  // session in the encoding its program asks for now and is remembered; its release goes where
  // the press went, in the press's encoding.
  KeyRoute route(const KeyEvent& event, SessionId active, InputEncoding current);
  // A release while a menu, dialog, page or panel holds the keys: it still goes to the session
  // that saw the press, which would keep the key held otherwise. None when no session did.
  std::optional<KeyRoute> take_held_release(const KeyEvent& event);

  // Escape with a selection shown clears it; the stroke's repeats and release stay here too.
  // selected: the active session shows a selection.
  EscapeStep escape(const KeyEvent& event, bool selected);

  // Typing hid the pointer (the hide-mouse setting); taking it answers whether it did.
  void note_pointer_hidden() { pointer_hidden_ = true; }
  bool take_pointer_hidden() { return std::exchange(pointer_hidden_, false); }

 private:
  struct PressedKey {
    SessionId session;
    InputEncoding encoding = InputEncoding::Engine;
  };

  std::uint32_t modifiers_ = 0;
  Win32KeyboardState win32_keys_;
  // By physical key code.
  std::unordered_map<std::uint8_t, PressedKey> pressed_;
  bool escape_latch_ = false;
  bool pointer_hidden_ = false;
  bool keyboard_in_use_ = false;
};

}  // namespace vexa::app
