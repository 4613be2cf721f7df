// edit_text_field: the editing keys every single-line text field shares (moves, deletions,
// select all, copy, cut, paste, undo, redo, typed text). Clipboard access stays with the
// caller: copy and cut hand the text back, paste is only asked for.
#pragma once

#include <cstdint>

#include "app/model/key_event.h"
#include "base/text_field.h"

namespace vexa::app {

// masked: the field shows a secret (no copy or cut; Ctrl word keys reach the field's ends).
[[nodiscard]] base::TextEditOutcome edit_text_field(base::TextField& field, const KeyEvent& event,
                                                    std::uint32_t modifiers, bool masked);

}  // namespace vexa::app
