// Sweeps over every leaf and session of a dock tree: depth first, the first child of a split
// before the second, a leaf's sessions in tab order; leaves count from 0 in that order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/model/dock_tree.h"
#include "app/model/settings.h"
#include "base/clock.h"

namespace vexa::app {

// Every session's terminal takes the limit (none keeps every line).
void apply_scrollback_limit(DockNode& root, ScrollbackLimit limit);
// Every session's terminal takes the shape and blink as its default cursor.
void apply_cursor_style(DockNode& root, bool blink, TerminalCursorShape shape);

// The per-tick step of every session: its activity indicator at now, and for the active tab of
// each leaf the attention the user has now seen. True when any indicator or attention changed.
bool sweep_session_ticks(DockNode& root, base::Instant now);

// The leaf at that position takes the name (none clears it); a position past the last leaf
// changes nothing.
void rename_leaf_at(DockNode& root, std::size_t position, std::optional<std::string> name);

}  // namespace vexa::app
