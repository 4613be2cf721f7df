// Key encoding for sessions: the bytes a key event sends to a session's program in each of the
// three input encodings a program can ask for (the terminal engine's encoder, win32-input-mode,
// or plain text as a fallback), and the two key tables that feed the engine's encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/input/win32_input.h"
#include "app/model/key_event.h"
#include "session/transport_session.h"
#include "terminal/terminal.h"
#include "vt/key.h"

namespace vexa::app {

using session::InputEncoding;

// The engine key of an event: by the physical key where it has a fixed meaning, else by the
// named key, else by the typed character.
[[nodiscard]] std::optional<vt::Key> engine_key_for_event(const KeyEvent& event);
// The US-layout character of a physical key, 0 when none.
[[nodiscard]] char32_t unshifted_code_point(KeyCode key);

[[nodiscard]] std::optional<session::Bytes> encode_key_with_engine(const KeyEvent& event,
                                                                     std::uint32_t modifiers,
                                                                     terminal::Terminal& terminal);
// The typed text when no Ctrl, Alt or Meta is held and it holds no control character.
[[nodiscard]] std::optional<session::Bytes> encode_plain_text(const KeyEvent& event,
                                                                std::uint32_t modifiers);
[[nodiscard]] std::optional<session::Bytes> encode_key_for_session(
    const KeyEvent& event, std::uint32_t modifiers, terminal::Terminal& terminal,
    InputEncoding encoding, const Win32KeyboardState& keyboard);

// Alt, Control, Meta or Shift.
[[nodiscard]] bool is_modifier_key(const KeyEvent& event);

}  // namespace vexa::app
