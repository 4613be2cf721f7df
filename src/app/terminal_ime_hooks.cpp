/*
 * Tells the terminals' input method whether the window is active.
 */
#include "app/terminal_ime_hooks.h"

namespace vexa::app {

bool AppCore::TerminalImeHooks::window_active() const { return app_.window_state_.window_active; }

}  // namespace vexa::app
