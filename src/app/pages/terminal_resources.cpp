/*
 * Brings the active session's render view up to date in a fixed order of steps, each run only when
 * its bit is set. The bits start as the frame's flags joined with the session's own, and the
 * session's are collected again between steps, so a step can call for a later one in the same
 * frame. Text being composed by the input method affects the content and cursor steps, and only
 * for the focused dock's active session.
 */
#include "app/pages/terminal_resources.h"

#include <utility>

#include "app/browser/browser_bar.h"
#include "app/input/ime_state.h"
#include "app/model/dock_layout.h"
#include "app/pages/status_buttons.h"
#include "app/pages/status_cards.h"
#include "app/pages/touch_key_bar.h"
#include "app/terminal_view/find_bar.h"
#include "app/terminal_view/terminal_content.h"
#include "app/terminal_view/terminal_cursor_view.h"
#include "app/terminal_view/terminal_handles.h"
#include "app/terminal_view/terminal_overlays.h"
#include "base/fatal.h"
#include "terminal/terminal.h"

namespace vexa::app {

bool TerminalResources::update(std::uint32_t frame_flags) {
  const WindowState& state = context_.window_state();
  Session& session = context_.active_session();
  render::Renderer* renderer = context_.renderer();
  if (renderer == nullptr || !session.terminal) return false;
  const render::UiPalette& palette = context_.palette();
  // A view just made holds nothing yet, so the terminal is marked dirty, its image placements are
  // forgotten and all flags are set, which makes the steps fill it from scratch.
  if (renderer->find_terminal_view(session.id) == nullptr) {
    renderer->ensure_terminal_view(session.id);
    session.terminal->mark_dirty();
    session.terminal->forget_image_placement_generation();
    frame_flags = dirty::all;
  }
  // The exchange reads and clears the session's bits together, so whatever is set afterwards was
  // raised by a step below.
  std::uint32_t flags = frame_flags | std::exchange(session.dirty, 0);
  // A session shown without a status record gets one built.
  if (!parts_.status_cards.has(session.id)) flags |= dirty::status;
  // While the program holds its output synchronized, this step is passed over and the view keeps
  // the content it had.
  if ((flags & dirty::content) && !session.terminal->synchronized_output()) {
    update_terminal_content(session, *renderer, palette, context_.clock(), composing_in(session));
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::scrollbar) update_terminal_scrollbar(session, *renderer, palette);
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::cursor) update_terminal_cursor(session, *renderer, composing_in(session));
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::selection) {
    update_terminal_selection_view(session, *renderer, palette);
    update_finger_pointer(session, *renderer);
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::overlays) {
    update_terminal_search_matches(session, *renderer, palette);
    parts_.find_bar.draw(session);
    parts_.browser_bars.draw(session);
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::underlines) update_terminal_underlines(session, *renderer, palette);
  flags |= std::exchange(session.dirty, 0);
  if (flags & (dirty::status | dirty::tracked_target)) {
    // The same row serves the resting focus and the chips, so the focus is judged against the very
    // buttons being drawn.
    const std::vector<StatusAction> row = status_action_row(session, parts_.ssh);
    parts_.status_cards.update(session,
                               status_chips(row, parts_.status_focus.resting(session.id, row),
                                            context_.settings().button_keys),
                               collect_visible_sessions(state.dock_layout, state.dock_root),
                               *renderer, palette);
  }
  // The bits were last collected before the status step, so only what that step raised is left to
  // report.
  return session.dirty != 0;
}

bool TerminalResources::composing_in(const Session& session) const {
  const WindowState& state = context_.window_state();
  // The empty layout is ruled out before the focused leaf is asked for.
  if (!parts_.ime.composing() || state.dock_layout.empty()) return false;
  const DockLeaf& leaf = state.focused_leaf();
  // The active index must name a session of the leaf; the check comes before the indexing below
  // and treats a breach as fatal.
  if (leaf.active >= leaf.sessions.size()) base::fatal("active dock session missing");
  return leaf.sessions[leaf.active].id == session.id;
}

void TerminalResources::update_finger_pointer(Session& session, render::Renderer& renderer) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::ShapeVertex>& out = access->view.vertices.selection_handles;
  // The pointer and the handles share one vertex list: it is cleared once, then both add to it.
  // The upload follows even when neither drew, so that old shapes vanish.
  out.clear();
  parts_.key_bar.draw_finger_pointer(session, out);
  parts_.terminal_handles.draw(session, out);
  access->view.grid.selection_handles.upload(access->backend, out);
}

}  // namespace vexa::app
