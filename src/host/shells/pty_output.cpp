// The visible-output test and the kitty keyboard request recogniser.
#include "host/shells/pty_output.h"

#include <algorithm>
#include <cstring>

namespace vexa::host::shells {

bool has_visible_output(std::span<const std::uint8_t> bytes) {
  return std::ranges::any_of(
      bytes, [](std::uint8_t b) { return b != '\t' && b != '\n' && b != '\r' && b != ' '; });
}

bool KittyRequestRecognizer::feed(std::span<const std::uint8_t> bytes) {
  bool completed = false;
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = at + bytes.size();
  while (at != end) {
    // Outside a sequence only an ESC matters: most output has none, so skip to it.
    if (state_ == State::Idle) {
      at = static_cast<const std::uint8_t*>(std::memchr(at, 0x1B, static_cast<std::size_t>(end - at)));
      if (at == nullptr) break;
    }
    const std::uint8_t b = *at++;
    if (b == 0x1B) {
      state_ = State::Escape;
      continue;
    }
    switch (state_) {
      case State::Escape:
        state_ = b == '[' ? State::Bracket : State::Idle;
        break;
      case State::Bracket:
        state_ = b == '=' || b == '>' ? State::Params : State::Idle;
        break;
      case State::Params:
        if ((b >= '0' && b <= '9') || b == ':' || b == ';') break;
        completed = completed || b == 'u';
        state_ = State::Idle;
        break;
      case State::Idle:
        break;
    }
  }
  return completed;
}

}  // namespace vexa::host::shells
