// The geometry pointer and layout code share: the rectangle of the dock a path reaches, and the
// point of a session's grid that synthesized pointer input uses.
#pragma once

#include <optional>
#include <span>

#include "app/model/dock_tree.h"

namespace vexa::app {

// The rectangle of the leaf the path reaches from the node within the area; none when the path
// runs through a leaf or ends on a split.
std::optional<PixelRect> layout_split_fractions(const DockNode& node,
                                                std::span<const std::uint8_t> path,
                                                const PixelRect& area);

// The session's remembered pointer point, else the centre of its grid, kept inside the grid.
GridPoint rect_clamp_point(const Session& session);

}  // namespace vexa::app
