// Terminal render resources: once per frame, the active session of each laid-out dock brings
// its render view up to date, driven by its dirty bits so that an idle pane costs nothing. The
// content and its rows, the cursor, what lies over the text and the status card each have a
// file of their own.
#include <utility>

#include "app/app.h"
#include "app/model/dock_layout.h"
#include "app/terminal_view/terminal_content.h"
#include "app/terminal_view/terminal_cursor_view.h"
#include "app/terminal_view/terminal_overlays.h"
#include "base/fatal.h"

namespace vexa::app {

bool App::terminal_render_resources(std::uint32_t frame_flags) {
  Session& session = window_state_.active_session_mut();
  if (!renderer_ || !session.terminal) return false;
  if (renderer_->find_terminal_view(session.id) == nullptr) {
    renderer_->ensure_terminal_view(session.id);
    session.terminal->mark_dirty();
    session.terminal->forget_image_placement_generation();
    frame_flags = dirty::all;
  }
  std::uint32_t flags = frame_flags | std::exchange(session.dirty, 0);
  // A session shown without a status record gets one built.
  if (!status_cards_.has(session.id)) flags |= dirty::status;
  if ((flags & dirty::content) && !session.terminal->synchronized_output()) {
    update_terminal_content(session, *renderer_, palette_, clock_, composing_in(session));
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::scrollbar) update_terminal_scrollbar(session, *renderer_, palette_);
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::cursor) update_terminal_cursor(session, *renderer_, composing_in(session));
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::selection) {
    update_terminal_selection_view(session, *renderer_, palette_);
    update_finger_pointer(session, *renderer_);
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::overlays) {
    update_terminal_search_matches(session, *renderer_, palette_);
    find_bar_.draw(session);
    browser_bars_.draw(session);
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::underlines) update_terminal_underlines(session, *renderer_, palette_);
  flags |= std::exchange(session.dirty, 0);
  if (flags & (dirty::status | dirty::tracked_target)) {
    const std::vector<StatusAction> row = status_action_row(session);
    status_cards_.update(
        session, status_chips(row, status_focus_.resting(session.id, row), settings_.button_keys),
        collect_visible_sessions(window_state_.dock_layout, window_state_.dock_root), *renderer_,
        palette_);
  }
  return session.dirty != 0;
}

bool App::composing_in(const Session& session) const {
  if (!ime_.composing() || window_state_.dock_layout.empty()) return false;
  const DockLeaf& leaf = window_state_.focused_leaf();
  if (leaf.active >= leaf.sessions.size()) base::fatal("active dock session missing");
  return leaf.sessions[leaf.active].id == session.id;
}

void App::update_finger_pointer(Session& session, render::Renderer& renderer) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::ShapeVertex>& out = access->view.vertices.selection_handles;
  out.clear();
  key_bar_.draw_finger_pointer(session, out);
  terminal_handles_.draw(session, out);
  access->view.grid.selection_handles.upload(access->backend, out);
}

}  // namespace vexa::app
