// Chrome text rows: how every piece of chrome text (tab titles, the dock chrome and each
// overlay: previews, pages, dialogs, menus, toasts, tooltips) goes up to the backend. The cells
// become the rows of a text layer, and the box-drawing, block and Powerline cells among them,
// which the text system leaves to the renderer, become built-in glyph shapes fitted to their
// cells as in the panes.
#pragma once

#include <span>
#include <vector>

#include "render/backend.h"
#include "render/backend_types.h"
#include "render/overlay_slots.h"
#include "render/resources.h"

namespace vexa::render {

// Replaces the text of `text` with `rows` (row y from rows[y]) on the cell grid of
// spec.placement, and uploads their built-in glyph shapes to its built-in batch, placed from
// the grid's origin with its padding, as the text layer's rows are.
void upload_chrome_rows(RenderBackend& backend, UiTextBatches& text,
                        std::span<const std::vector<OverlayCell>> rows, const TextRowSpec& spec);

}  // namespace vexa::render
