// terminal_parts: the engine's own way into a Terminal, for the parts of the engine that
// read or move its screen (search, selection, render state, kitty graphics) and for its
// tests. Callers outside the engine use the Terminal's named calls.
#pragma once

#include "vt/terminal.h"

namespace vexa::vt::detail {

struct TerminalParts {
  static Screen& screen(Terminal& t) { return t.screen_; }
  static const Screen& screen(const Terminal& t) { return t.screen_; }
};

inline Screen& screen_of(Terminal& t) { return TerminalParts::screen(t); }
inline const Screen& screen_of(const Terminal& t) { return TerminalParts::screen(t); }

}  // namespace vexa::vt::detail
