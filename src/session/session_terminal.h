// What a session transport needs of the terminal it feeds: the bytes it passes, the engine's
// replies, and the win32-input-mode changes the program makes. Standard headers only, so the
// terminal binding can implement it without the channels and runtimes of the transports.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vexa::session {

using Bytes = std::vector<std::uint8_t>;
using OutputChunk = Bytes;

// What the program last did to win32-input-mode (ESC [ ? 9001 h / l).
enum class Win32InputModeChange { None, Enabled, Disabled };

// What the pump needs of the terminal engine's terminal.
class SessionTerminal {
 public:
  virtual ~SessionTerminal() = default;
  virtual void feed(std::span<const std::uint8_t> bytes) = 0;
  // Every reply the engine produces (answers to status and device queries) goes to the writer.
  virtual void set_pty_writer(std::function<void(Bytes)> writer) = 0;
  virtual void clear_pty_writer() = 0;
  virtual void scan_win32_input_mode(std::span<const std::uint8_t> bytes) = 0;
  virtual Win32InputModeChange take_win32_input_mode() = 0;
  [[nodiscard]] virtual bool kitty_keyboard_active() const = 0;
};

}  // namespace vexa::session
