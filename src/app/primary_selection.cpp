// The desktop's primary selection: a finished mouse selection sets it, and a middle click on a
// terminal that does not report the mouse pastes it like any paste.
#include "app/app.h"
#include "app/model/session_ops.h"

namespace vexa::app {

void App::set_primary_from_selection() {
  if (clipboard_ == nullptr) return;
  const Session& session = window_state_.active_session();
  if (!is_terminal(session)) return;
  const auto text = session.terminal->selection_text();
  if (text && !text->empty()) clipboard_->write_primary_text(*text);
}

bool App::paste_primary_selection() { return request_paste(true); }

}  // namespace vexa::app
