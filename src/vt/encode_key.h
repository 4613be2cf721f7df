// encode_key: the bytes a program in the terminal expects for a key event, in the legacy
// xterm encoding or in the kitty keyboard protocol when the program turned its flags on.
#pragma once

#include <cstdint>
#include <string>

#include "vt/key.h"

namespace vexa::vt {

// The kitty keyboard protocol's progressive enhancement flags.
namespace kitty_flags {
inline constexpr std::uint8_t disambiguate = 1;
inline constexpr std::uint8_t report_events = 2;
inline constexpr std::uint8_t report_alternates = 4;
inline constexpr std::uint8_t report_all_as_escapes = 8;
inline constexpr std::uint8_t report_text = 16;
inline constexpr std::uint8_t all = 31;
}  // namespace kitty_flags

// The modes of the terminal that change how keys are encoded.
struct KeyEncoderOptions {
  bool cursor_keys_application = false;  // DECCKM
  bool keypad_application = false;       // DECKPAM
  bool alt_sends_escape = true;          // 1036
  std::uint8_t kitty_flags = 0;          // the kitty flags of the screen being shown
};

// The bytes for the event; empty when the key sends nothing in these modes.
std::string encode_key(const KeyEvent& event, const KeyEncoderOptions& options);

}  // namespace vexa::vt
