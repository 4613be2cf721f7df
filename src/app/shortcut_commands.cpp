// The commands the shortcut stage runs on the App's own state: a new tab, closing and stepping
// through tabs, focusing a tab or the session that waited longest, and the active terminal's
// copy and paste.
#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/session_attention.h"
#include "app/pages/tab_cycle.h"

namespace vexa::app {

// The commands find their target through the focused path of the dock tree and that leaf's active
// index, and switching between existing tabs ends in focus_session. A result of false means there
// was nothing to do. Pasting takes two steps: request_paste asks for the text and posts it as an
// event carrying the session's id, and paste_into_session types it into that session.
bool AppCore::new_tab_command() {
  LaunchRequest request =
      resolve_shell_choice(f().settings_.last_shell, f().platform_->local_shells());
  request.dock_target = f().window_state_.focused_path;
  open_launch(request);
  return true;
}

bool AppCore::close_active_tab() {
  const DockPath path = f().window_state_.focused_path;
  confirm_close_tab(path, f().window_state_.focused_leaf().active);
  return true;
}

// With three tabs and the last one active, a step of 1 leads to the first. With a single tab there
// is no target, and the false lets Ctrl+Tab reach the shell.
bool AppCore::step_tab(int step) {
  const auto order = tab_cycle_order(f().window_state_.dock_layout, f().window_state_.dock_root);
  const auto target = tab_cycle_target(order, f().window_state_.focused_path,
                                       f().window_state_.focused_leaf().active, step);
  if (!target) return false;
  return focus_session(target->first, target->second);
}

bool AppCore::focus_next_waiting() {
  const std::vector<FocusEntry> waiting =
      waiting_sessions(f().window_state_.dock_root, f().window_state_.active_session().id);
  if (waiting.empty()) return false;
  const auto at = find_session_path(f().window_state_.dock_root, waiting.front().identity);
  return at && focus_session(at->first, at->second);
}

bool AppCore::activate_session(SessionId id) {
  const auto found = find_session_path(f().window_state_.dock_root, id);
  if (!found) return false;
  if (f().window_->is_minimized()) f().window_->set_minimized(false);
  f().window_->bring_to_front();
  // The result is ignored on purpose: it is false when the tab is already active, yet the window
  // has still been raised.
  focus_session(found->first, found->second);
  redraw(Redraw::now());
  return true;
}

bool AppCore::focus_session(const DockPath& path, std::size_t index) {
  DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  // Choosing the tab that already has the focus changes nothing, so held presses are not released
  // for it.
  if (path == f().window_state_.focused_path && leaf->active == index) return false;
  // Must be read before the two assignments below, which change what active_session returns.
  const SessionId before = f().window_state_.active_session().id;
  // The old tab's program sees the release of a button held over it, not the new tab's.
  release_held_presses();
  leaf->active = index;
  f().window_state_.focused_path = path;
  finish_dock_change(before);
  return true;
}

bool AppCore::copy_terminal_selection() {
  if (f().clipboard_ == nullptr) return false;
  const Session& session = f().window_state_.active_session();
  if (!is_terminal(session)) return false;
  const auto text = session.terminal->selection_text();
  if (!text || text->empty()) return false;
  return f().clipboard_->write_text(*text);
}

bool AppCore::paste_shortcut() { return start_image_hand_off() || request_paste(false); }

bool AppCore::request_paste(bool primary) {
  if (f().clipboard_ == nullptr) return false;
  const Session& session = f().window_state_.active_session();
  if (session.kind == SessionKind::Browser && !primary) {
    return run_browser_edit_request(session.id.value, browser_edit::Paste{});
  }
  if (!is_terminal(session) || !session.transport) return false;
  // The text may arrive after the user has changed tabs. The id is copied now, so the paste goes
  // to the tab that asked for it.
  auto paste = [sender = f().sender_, id = session.id](std::optional<std::string> text) {
    if (text && !text->empty()) push_app_event(sender, AppEvent::PasteText{id, std::move(*text)});
  };
  if (primary) {
    f().clipboard_->read_primary_text(std::move(paste));
  } else {
    f().clipboard_->read_text(std::move(paste));
  }
  return true;
}

void AppCore::paste_into_session(SessionId id, const std::string& text) {
  const auto found = find_session_path(f().window_state_.dock_root, id);
  if (!found) return;
  // The calls below act on the active session, so the target takes that place while this function
  // runs, even if another tab is in front.
  const SessionScopeGuard scope = f().window_state_.scope_session(found->first, id, found->second);
  Session& session = f().window_state_.active_session_mut();
  if (session.kind == SessionKind::Browser) {
    // Typed into the page's focused field.
    (void)run_browser_edit_request(id.value, browser_edit::Command{browser_command::InsertText{text}});
    return;
  }
  if (!is_terminal(session) || !session.transport) return;
  // Bracketed mode is asked for at the moment of typing. Without it "ls\n" is sent as "ls\r"; with
  // it the line feed stays and the paste markers go around the text.
  const std::optional<std::string> bytes =
      session.terminal->paste_text(text, session.terminal->bracketed_paste());
  if (!bytes) return;
  send_input_to_active(session::Bytes(bytes->begin(), bytes->end()));
  clear_terminal_selection(active_selection_target(), false);
  // The view returns to the bottom, so a user who had scrolled back sees what was pasted.
  session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  session.dirty |= dirty::content | dirty::scrollbar;
  f().redraw_requested_ = true;
}

SelectionTarget AppCore::active_selection_target() {
  return selection_target(f().window_state_.active_session_mut());
}

}  // namespace vexa::app
