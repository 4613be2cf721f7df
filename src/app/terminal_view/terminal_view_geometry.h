// What the pointer and keys may do with a terminal pane's own view: whether a drag or a held
// Shift works the pane's scrollback and selection, or belongs to the program in it.
#pragma once

#include "app/model/session.h"

namespace vexa::app {

// False for a browser tab, and while the program shows the alternate screen or tracks the
// mouse; true otherwise, also for a session without a terminal to ask.
[[nodiscard]] bool scrolls_locally(const Session& session);

}  // namespace vexa::app
