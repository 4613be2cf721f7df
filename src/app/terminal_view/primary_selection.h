// The desktop's primary selection as the terminals set it: a finished mouse selection or touch
// handle drag gives it the active terminal's selected text.
#pragma once

#include "app/model/app_clipboard.h"
#include "app/model/session.h"

namespace vexa::app {

// The session's selected text to the primary selection; nothing without a clipboard, a
// terminal or a selection.
void set_primary_selection(AppClipboard* clipboard, const Session& session);

}  // namespace vexa::app
