// Row upload: each row of a terminal pane's last snapshot becomes its background quads, its
// built-in glyphs and decorations (kept per row in the render view) and its text row in the
// renderer; the rows' quads are then joined into the pane's batches. The glyph under a block
// cursor takes its cell's background colour, so the view's cursor cell is placed first.
#pragma once

#include <cstdint>

#include "app/model/session.h"
#include "render/renderer.h"

namespace vexa::app {

// Sends one row of the session's render view again; nothing for a row it does not have.
void upload_terminal_row(Session& session, render::Renderer& renderer, std::uint16_t y);
// Joins every row's quads into the pane's batches and uploads them.
void assemble_terminal_batches(Session& session, render::Renderer& renderer);
// Sends every row, once more when the backend lost its resources meanwhile, then the batches.
void upload_terminal_rows(Session& session, render::Renderer& renderer);

}  // namespace vexa::app
