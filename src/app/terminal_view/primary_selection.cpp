/*
 * Hands a session's selected text to the primary selection; with no text to give, nothing is
 * written to the clipboard.
 */
#include "app/terminal_view/primary_selection.h"

#include "app/model/session_ops.h"
#include "terminal/terminal.h"

namespace vexa::app {

void set_primary_selection(AppClipboard* clipboard, const Session& session) {
  if (clipboard == nullptr || !is_terminal(session)) return;
  const auto text = session.terminal->selection_text();
  if (text && !text->empty()) clipboard->write_primary_text(*text);
}

}  // namespace vexa::app
