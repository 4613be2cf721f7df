// A session's live preview: what its terminal shows now, as a card of text lines in the
// terminal's colours, fitted into the room a caller has for it (beside the focus list, under a
// tab's hover card).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::app {

// The terminal's visible lines, trailing blank ones dropped; none while its program holds its
// output back (the screen may be half drawn).
[[nodiscard]] std::vector<std::string> terminal_preview_lines(const terminal::Terminal& terminal);

// None for a session without a terminal, a blank screen or too little room (fewer than 20
// columns or one line). The bottom of the screen stays when the room is shorter.
[[nodiscard]] std::optional<render::OverlayContent> session_preview_card(
    const Session& session, const render::UiPalette& palette, const render::CellMetrics& cell,
    float font_px, const render::PixelRect& room);

}  // namespace vexa::app
