// What a terminal pane's render view draws over and beside the text: the scrollbar thumb, the
// selection, the search matches (the selected one apart) and the accent underlines of a hovered
// link. Each is drawn whole from the session and its terminal when its dirty bit is set.
#pragma once

#include "app/model/session.h"
#include "render/renderer.h"
#include "render/ui_palette.h"

namespace vexa::app {

void update_terminal_scrollbar(Session& session, render::Renderer& renderer,
                               const render::UiPalette& palette);
void update_terminal_selection_view(Session& session, render::Renderer& renderer,
                                    const render::UiPalette& palette);
void update_terminal_search_matches(Session& session, render::Renderer& renderer,
                                    const render::UiPalette& palette);
void update_terminal_underlines(Session& session, render::Renderer& renderer,
                                const render::UiPalette& palette);

}  // namespace vexa::app
