// Why the App quits: what a Quit event and a quit prompt's answer carry.
#pragma once

#include <cstdint>

namespace vexa::app {

enum class QuitReason : std::uint8_t {
  Close = 0,          // the user closed the window
  SurfaceLost = 1,    // the drawing surface could not be recreated
  SessionEnding = 2,  // the desktop session is ending
};

}  // namespace vexa::app
