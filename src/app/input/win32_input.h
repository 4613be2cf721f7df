// win32-input-mode: programs that ask for it get every key press and release as
// ESC [ Vk ; Sc ; Uc ; Kd ; Cs ; 1 _ carrying the Windows key record (virtual key, scan code,
// UTF-16 character, key-down flag, control-key state). The virtual keys and scan codes come
// from tables on the physical key (the letters follow the layout, as Windows' do); the
// keyboard state the record reports is tracked here from the key events the window delivers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/model/key_event.h"

namespace vexa::app {

// 256 bytes by virtual key, as Windows keeps it: the high bit when the key is down, the low bit
// when a lock key is toggled on.
using Win32KeyBytes = std::array<std::uint8_t, 256>;

// The record of one key event; the state is first made to agree with the event when it is a
// modifier key. None for the logo keys, for keys without a scan code or virtual key.
[[nodiscard]] std::optional<std::string> encode_win32_input(const KeyEvent& event,
                                                            Win32KeyBytes& state);

// What Windows' keyboard state would hold: modifier keys by side and the three lock toggles.
// observe() sees every key event before it is dispatched; the modifier mask corrects sides
// whose release the window never saw.
class Win32KeyboardState {
 public:
  void observe(const KeyEvent& event);
  void sync_modifiers(std::uint32_t modifiers);
  // The window lost the keyboard: nothing is held any more (the toggles stay).
  void release_all();

  // The record of an event on a copy of the tracked state.
  [[nodiscard]] std::optional<std::string> encode(const KeyEvent& event) const;
  // The releases of every modifier held, left Control, right Control, left Shift, right Shift,
  // left Alt, right Alt, each seeing the ones before; empty when none is held.
  [[nodiscard]] std::string modifier_release() const;

  const Win32KeyBytes& bytes() const { return bytes_; }

 private:
  Win32KeyBytes bytes_{};
};

}  // namespace vexa::app
