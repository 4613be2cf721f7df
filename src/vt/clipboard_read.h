// ClipboardRead: a program's request to read the clipboard (OSC 52 "?"), handed out by the
// engine and answered later, or never when the user refuses.
#pragma once

#include <string>

namespace vexa::vt {

struct ClipboardRead {
  std::string target;  // xterm's selection letters; empty for its default, "s0"
  bool bel = true;     // the request ended with BEL, else with ST
  friend bool operator==(const ClipboardRead&, const ClipboardRead&) = default;
};

}  // namespace vexa::vt
