// The hand-off line of a session's status card: what became of a picture pasted into the session
// or of files dropped on it.
#pragma once

#include <optional>
#include <string>

#include "app/model/app_context.h"
#include "app/model/session.h"
#include "session/session_notice.h"

namespace vexa::app {

// Shows the notice on the session's card; true when the card changed, and then the session
// redraws its cursor and card.
bool show_hand_off_notice(Session& session, session::SessionNotice notice);
// A hand-off to the session failed: its card says why.
bool show_hand_off_failure(Session& session, std::string text, std::optional<std::string> detail);
// Marks the redraw the card asks for: its pane's content too when the card changed.
inline void note_card_redraw(AppContext& context, bool changed) {
  if (changed) {
    context.redraw(Redraw::content());
  } else {
    context.redraw(Redraw::noted());
  }
}

}  // namespace vexa::app
