// Shortcut commands: what each command does when its key is matched, and when a command that
// asks counts as available. A command that does not apply now is unavailable, so its key goes
// on to the session; the list, rename and find bar keys are their panels' own.
#include "app/app.h"
#include "app/model/session_attention.h"
#include "app/pages/tab_cycle.h"
#include "app/terminal_view/keyboard_commands.h"

namespace vexa::app {

bool App::command_available(CommandId command) const {
  if (window_state_.dock_layout.empty() || window_state_.focused_leaf().sessions.empty()) {
    return false;
  }
  // An open menu or dialog takes every key itself.
  if (menu_.state() || prompts_.shown() != nullptr) return false;
  const Session& active = window_state_.active_session();
  const bool home = active.kind == SessionKind::Home;
  // Over a page the commands that act on the terminal under it do not apply.
  const bool terminal_shown = is_terminal(active) && !page_showing();
  switch (command) {
    case CommandId::TabNew:
    case CommandId::PaletteOpen:
      return true;
    case CommandId::TabClose:
      return !home;
    case CommandId::TabNext:
    case CommandId::TabPrevious:
      return tab_cycle_order(window_state_.dock_layout, window_state_.dock_root).size() >= 2;
    case CommandId::Copy:
      return clipboard_ != nullptr && terminal_shown && active.terminal->selection().has_value();
    case CommandId::Paste:
      return clipboard_ != nullptr;
    case CommandId::ScrollPageUp:
    case CommandId::ScrollPageDown:
    case CommandId::ScrollTop:
    case CommandId::ScrollBottom:
      return terminal_shown;
    case CommandId::TabToggleMute:
      return true;
    case CommandId::SearchFind:
      return !home && terminal_shown;
    case CommandId::AddressFocus:
      return active_browser_pane().has_value() && !page_showing();
    case CommandId::ZoomIn:
    case CommandId::ZoomOut:
    case CommandId::ZoomReset:
      return !home;
    case CommandId::SearchNext:
    case CommandId::SearchPrevious:
      return terminal_shown && active.terminal->search_status().has_value();
    case CommandId::FocusNextWaiting:
      return waiting_session_count(window_state_.dock_root, active.id) > 0;
    case CommandId::PinToggleOnly:
    case CommandId::PinToggleTab:
    case CommandId::SessionGoTo:
      return pinned_view_on() || count_sessions(window_state_.dock_root) >= 2;
    case CommandId::ScrollPromptUp:
    case CommandId::ScrollPromptDown:
      return terminal_shown && active.terminal->prompts_marked();
    default:
      break;
  }
  if (browser_command_for(command)) return browser_.host() != nullptr && active_browser_pane();
  if (selection_key(command)) {
    return terminal_shown && keyboard_may_select(active) && keyboard_selection_anchor(active).has_value();
  }
  return false;
}

bool App::dispatch_shortcut(const ShortcutMatch& match, const KeyEvent& event) {
  const bool pressed = !event.released;
  if (selection_key(match.command)) return keyboard_selection_command(*this, match.command, pressed);
  switch (match.command) {
    case CommandId::TabNew: return new_tab_command();
    case CommandId::TabClose: return close_active_tab();
    case CommandId::TabNext: return step_tab(+1);
    case CommandId::TabPrevious: return step_tab(-1);
    case CommandId::Copy: return copy_terminal_selection();
    case CommandId::Paste: return paste_shortcut();
    case CommandId::ScrollPageUp:
    case CommandId::ScrollPageDown:
    case CommandId::ScrollTop:
    case CommandId::ScrollBottom: return scroll_command(*this, match.command);
    case CommandId::TabToggleMute: return toggle_session_mute(window_state_.active_session().id);
    case CommandId::FocusNextWaiting: return focus_next_waiting();
    case CommandId::PinToggleOnly: return pressed && toggle_pinned_only();
    case CommandId::PinToggleTab: return pressed && pin_only(window_state_.active_session().id);
    case CommandId::SearchFind: return pressed && find_bar_.open();
    // A zoom key is taken even at a limit, where it changes nothing.
    case CommandId::ZoomIn:
    case CommandId::ZoomOut:
      if (pressed) zoom_session_by(match.command == CommandId::ZoomIn ? 1.0f : -1.0f);
      return true;
    case CommandId::ZoomReset:
      if (pressed) reset_session_zoom();
      return true;
    case CommandId::AddressFocus: return pressed && browser_bars_.focus_address();
    case CommandId::SessionGoTo: return pressed && focus_list_.toggle_sessions();
    case CommandId::PaletteOpen: return pressed && focus_list_.toggle_palette();
    case CommandId::ScrollPromptUp:
    case CommandId::ScrollPromptDown: return scroll_command(*this, match.command);
    case CommandId::SearchNext: return pressed && find_bar_.step(false);
    case CommandId::SearchPrevious: return pressed && find_bar_.step(true);
    default: break;
  }
  if (const std::optional<BrowserCommand> command = browser_command_for(match.command)) {
    return pressed && browser_command(*command);
  }
  return false;
}

bool App::new_tab_command() {
  LaunchRequest request = resolve_shell_choice(settings_.last_shell, platform_->local_shells());
  request.dock_target = window_state_.focused_path;
  open_launch(request);
  return true;
}

bool App::close_active_tab() {
  const DockPath path = window_state_.focused_path;
  confirm_close_tab(path, window_state_.focused_leaf().active);
  return true;
}

bool App::step_tab(int step) {
  const auto order = tab_cycle_order(window_state_.dock_layout, window_state_.dock_root);
  const auto target = tab_cycle_target(order, window_state_.focused_path,
                                       window_state_.focused_leaf().active, step);
  if (!target) return false;
  return focus_session(target->first, target->second);
}

bool App::focus_next_waiting() {
  const std::vector<FocusEntry> waiting =
      waiting_sessions(window_state_.dock_root, window_state_.active_session().id);
  if (waiting.empty()) return false;
  const auto at = find_session_path(window_state_.dock_root, waiting.front().identity);
  return at && focus_session(at->first, at->second);
}

bool App::activate_session(SessionId id) {
  const auto found = find_session_path(window_state_.dock_root, id);
  if (!found) return false;
  if (window_->is_minimized()) window_->set_minimized(false);
  window_->bring_to_front();
  focus_session(found->first, found->second);
  mark_redraw();
  return true;
}

bool App::focus_session(const DockPath& path, std::size_t index) {
  DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  if (path == window_state_.focused_path && leaf->active == index) return false;
  const SessionId before = window_state_.active_session().id;
  // The old tab's program sees the release of a button held over it, not the new tab's.
  release_held_presses();
  leaf->active = index;
  window_state_.focused_path = path;
  finish_dock_change(before);
  return true;
}

bool App::copy_terminal_selection() {
  if (clipboard_ == nullptr) return false;
  const Session& session = window_state_.active_session();
  if (!is_terminal(session)) return false;
  const auto text = session.terminal->selection_text();
  if (!text || text->empty()) return false;
  return clipboard_->write_text(*text);
}

bool App::paste_shortcut() { return start_image_hand_off() || request_paste(false); }

bool App::request_paste(bool primary) {
  if (clipboard_ == nullptr) return false;
  const Session& session = window_state_.active_session();
  if (session.kind == SessionKind::Browser && !primary) {
    return run_browser_edit_request(session.id.value, browser_edit::Paste{});
  }
  if (!is_terminal(session) || !session.transport) return false;
  auto paste = [sender = sender_, id = session.id](std::optional<std::string> text) {
    if (text && !text->empty()) push_app_event(sender, AppEvent::PasteText{id, std::move(*text)});
  };
  if (primary) {
    clipboard_->read_primary_text(std::move(paste));
  } else {
    clipboard_->read_text(std::move(paste));
  }
  return true;
}

void App::paste_into_session(SessionId id, const std::string& text) {
  const auto found = find_session_path(window_state_.dock_root, id);
  if (!found) return;
  const SessionScopeGuard scope = window_state_.scope_session(found->first, id, found->second);
  Session& session = window_state_.active_session_mut();
  if (session.kind == SessionKind::Browser) {
    // Typed into the page's focused field.
    (void)run_browser_edit_request(id.value, browser_edit::Command{browser_command::InsertText{text}});
    return;
  }
  if (!is_terminal(session) || !session.transport) return;
  const std::optional<std::string> bytes =
      session.terminal->paste_text(text, session.terminal->bracketed_paste());
  if (!bytes) return;
  send_input_to_active(session::Bytes(bytes->begin(), bytes->end()));
  clear_terminal_selection(active_selection_target(), false);
  session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  session.dirty |= dirty::content | dirty::scrollbar;
  redraw_requested_ = true;
}

SelectionTarget App::active_selection_target() {
  return selection_target(window_state_.active_session_mut());
}

}  // namespace vexa::app
