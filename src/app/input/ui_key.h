// UiKey: a key as menus, dialogs, pages and button rows take it: a typed character (a Unicode
// scalar value), or one of fourteen navigation codes just above the Unicode range.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/key_event.h"

namespace vexa::app {

using UiKey = char32_t;

namespace ui_key {
inline constexpr UiKey Activate = 0x110000;  // Enter
inline constexpr UiKey Cancel = 0x110001;    // Escape
inline constexpr UiKey Next = 0x110002;      // Tab
inline constexpr UiKey Previous = 0x110003;  // Shift+Tab
inline constexpr UiKey Left = 0x110004;
inline constexpr UiKey Right = 0x110005;
inline constexpr UiKey Up = 0x110006;
inline constexpr UiKey Down = 0x110007;
inline constexpr UiKey PageUp = 0x110008;
inline constexpr UiKey PageDown = 0x110009;
inline constexpr UiKey Home = 0x11000A;
inline constexpr UiKey End = 0x11000B;
inline constexpr UiKey Menu = 0x11000C;  // the context-menu key, Shift+F10
inline constexpr UiKey Back = 0x11000D;  // Backspace, the browser Back key, Alt+Left
}  // namespace ui_key

[[nodiscard]] constexpr bool is_navigation(UiKey key) { return key >= ui_key::Activate; }

// Without Alt: Enter, Escape, Tab and Shift+Tab as their codes, ArrowLeft as Previous and
// ArrowRight as Next; otherwise, without Ctrl and Meta, the first character the key types
// (control characters left out), else the first of its character key.
[[nodiscard]] std::optional<UiKey> key_event_text_char(const KeyEvent& event,
                                                       std::uint32_t modifiers);
// The navigation keys as their codes (Alt+ArrowLeft is Back, F10 is Menu only with Shift);
// every other key as key_event_text_char gives it.
[[nodiscard]] std::optional<UiKey> key_navigation_code(const KeyEvent& event,
                                                       std::uint32_t modifiers);
// The generic page command of a key: 0 up (Alt+ArrowUp), 1 rename (F2), 2 delete (Delete), 3
// refresh (F5), 4 new folder (Ctrl+Shift+N), 5 copy (Ctrl+C).
[[nodiscard]] std::optional<std::uint8_t> page_command_for_key(const KeyEvent& event,
                                                               std::uint32_t modifiers);

}  // namespace vexa::app
