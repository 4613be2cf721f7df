// A terminal pane's content from its engine's snapshot: the palette, the cursor and its blink,
// the rows that changed (every row after a full change or a new palette), the kitty image
// placements and the next animation frame. Rows go out through terminal_rows; the cursor cell
// is placed first so that each row goes once.
#pragma once

#include "app/model/session.h"
#include "base/clock.h"
#include "render/renderer.h"
#include "render/ui_palette.h"

namespace vexa::app {

// Nothing without a render view. composing: the input method composes text at the cursor.
void update_terminal_content(Session& session, render::Renderer& renderer,
                             const render::UiPalette& palette, const base::Clock& clock,
                             bool composing);

}  // namespace vexa::app
