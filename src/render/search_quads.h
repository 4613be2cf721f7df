// Quads of the search matches over a terminal grid and the colours they are drawn in.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "render/backend_types.h"
#include "render/grid_layout.h"
#include "render/shape_quads.h"
#include "render/ui_palette.h"

namespace vexa::render {

// The accent colour, faint enough for the text to read through it.
Rgba search_match_color(const UiPalette& palette);
// The accent colour, stronger, for the selected match.
Rgba search_selected_color(const UiPalette& palette);

// Replaces the list with one cell-high quad per non-empty span, rows counted from the grid's
// top; without spans the list is left empty.
void search_match_quad_list(std::vector<ColorVertex>& out, const GridLayout& grid,
                            std::optional<std::span<const CellSpan>> spans, Rgba color);

}  // namespace vexa::render
