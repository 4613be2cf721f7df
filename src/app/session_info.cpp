// The session details page of a tab, as its menu and the palette open it: a snapshot of what
// the session is and its status when the page opens.
#include "app/app.h"
#include "app/close_prompts.h"
#include "app/pages/session_details.h"

namespace vexa::app {

bool App::show_session_info(SessionId id) {
  const Session* session = find_session_by_id(window_state_.dock_root, id);
  if (session == nullptr || !has_session_details(*session)) return false;
  return push_page(std::make_unique<SessionDetailsPage>(
      session_display_title(*session), session_detail_rows(*session, base::clock_now(clock_))));
}

}  // namespace vexa::app
