/*
 * Decides from the session's kind and its terminal's current modes, asked afresh on each call
 * without stored state.
 */
#include "app/terminal_view/terminal_view_geometry.h"

#include "terminal/terminal.h"

namespace vexa::app {

bool scrolls_locally(const Session& session) {
  if (session.kind == SessionKind::Browser) return false;
  if (!session.terminal) return true;
  return !session.terminal->alternate_screen_active() && !session.terminal->mouse_tracking();
}

}  // namespace vexa::app
