/*
 * Forwards the handles' request to fill the primary selection to the app.
 */
#include "app/terminal_handle_hooks.h"

namespace vexa::app {

void AppCore::TerminalHandleHooks::set_primary_from_selection() {
  app_.set_primary_from_selection();
}

}  // namespace vexa::app
