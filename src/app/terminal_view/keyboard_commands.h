// The active terminal's keyboard selection and scroll commands. The selection keys move the
// selection's moving end from an anchor (the previous keyboard selection, else the current
// selection's ends, else the cursor) on the primary screen of a terminal that does not track
// the mouse, scrolling the view after it; the scroll keys move the view by a page, a prompt or
// to either end.
#pragma once

#include <optional>

#include "app/input/keyboard_selection.h"
#include "app/model/app_context.h"
#include "app/model/pane_selection.h"
#include "app/model/shortcut_registry.h"

namespace vexa::app {

// The primary screen without mouse tracking: where the keyboard may select.
[[nodiscard]] bool keyboard_may_select(const Session& session);
// Where the selection keys start from (start is the anchor, end the moving point); none
// outside a terminal, or without a selection and a cursor.
[[nodiscard]] std::optional<KeyboardSelectionRange> keyboard_selection_anchor(
    const Session& session);
// Whether the command is one of the selection keys.
[[nodiscard]] bool selection_key(CommandId command);
// A selection key on the active session; true when taken (its release too, while there is an
// anchor).
bool keyboard_selection_command(AppContext& context, CommandId command, bool pressed);
// A scroll key on the active session; false when it is no terminal.
bool scroll_command(AppContext& context, CommandId command);

}  // namespace vexa::app
