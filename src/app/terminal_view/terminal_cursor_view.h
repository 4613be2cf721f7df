// The terminal cursor in a pane's render view: how it is drawn (hollow while the pane is not
// focused, none while hidden, blinking off, after the program ended or while the input method
// composes text at it), its quads, and the cell whose glyph a block cursor recolours.
#pragma once

#include <cstdint>
#include <optional>

#include "app/model/session.h"
#include "render/renderer.h"

namespace vexa::app {

std::optional<terminal::CursorVisual> drawn_cursor_visual(const Session& session, bool composing);
// The cell under a drawn block cursor.
std::optional<render::CursorCell> block_cursor_cell(const Session& session, bool composing);
// Whether a cursor on the cell changes how the row is drawn: only a glyph takes its colour.
bool covers_glyph(const terminal::SnapshotRow& row, std::uint16_t x);

// Draws the cursor again, and the rows whose glyph a block cursor left or reached.
void update_terminal_cursor(Session& session, render::Renderer& renderer, bool composing);

}  // namespace vexa::app
