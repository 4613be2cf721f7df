/*
 * Applies settings, the periodic attention update and leaf renames across a dock tree by walking
 * it recursively or through for_each_session. The walks keep no state between calls; the leaf
 * counter lives in the caller's frame.
 */
#include "app/model/session_sweeps.h"

#include "app/model/session_ops.h"
#include "terminal/terminal.h"

namespace vexa::app {

namespace {

// The leaf at `position` counting from `seen`, or none with `seen` advanced past this subtree.
DockLeaf* leaf_at_position(DockNode& node, std::size_t position, std::size_t& seen) {
  // Compares first, then counts, so `seen` is the number of leaves already passed. Position 2 in
  // ([1] | ([2] / [3])) compares 0, 1, then 2 and stops at [3].
  if (DockLeaf* leaf = node.leaf()) return seen++ == position ? leaf : nullptr;
  DockSplit& split = *node.split();
  if (DockLeaf* found = leaf_at_position(*split.first, position, seen)) return found;
  return leaf_at_position(*split.second, position, seen);
}

}  // namespace

void apply_scrollback_limit(DockNode& root, ScrollbackLimit limit) {
  for_each_session(root, [&](Session& session) {
    // Sessions without a terminal are skipped.
    if (session.terminal) (void)session.terminal->set_scrollback_limit(limit.lines);
  });
}

void apply_cursor_style(DockNode& root, bool blink, TerminalCursorShape shape) {
  const std::uint8_t style = engine_cursor_style(shape);
  for_each_session(root, [&](Session& session) {
    if (session.terminal) (void)session.terminal->set_default_cursor(style, blink);
  });
}

bool sweep_session_ticks(DockNode& root, base::Instant now) {
  if (DockLeaf* leaf = root.leaf()) {
    bool changed = false;
    for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
      Session& session = leaf->sessions[i];
      // `|=` runs both calls whatever `changed` holds; a short-circuiting `||` would leave later
      // sessions without their update.
      changed |= attention_state(session, now).changed;
      if (i == leaf->active) changed |= acknowledge_attention(session);
    }
    return changed;
  }
  DockSplit& split = *root.split();
  const bool first = sweep_session_ticks(*split.first, now);
  // The second subtree is swept before `first` is tested, so a change in the first cannot skip it.
  return sweep_session_ticks(*split.second, now) || first;
}

void rename_leaf_at(DockNode& root, std::size_t position, std::optional<std::string> name) {
  std::size_t seen = 0;
  if (DockLeaf* leaf = leaf_at_position(root, position, seen)) leaf->name = std::move(name);
}

}  // namespace vexa::app
