// Key dispatch: which part of the window takes a key event. The stages are asked in a fixed
// order (the open menu, the open dialog, a page, the shortcuts, a status card's buttons) and
// the first that takes the event ends it; what no stage takes goes to the active session,
// encoded for its program.
#include "app/app.h"
#include "app/key_encoding.h"
#include "app/pane_selection.h"

namespace vexa::app {

void App::dispatch_key(const KeyEvent& event) {
  assert_ui_thread();
  const bool latched = key_bar_.latched_modifiers() != 0;
  route_key(event);
  // A latch holds for the one key it modifies.
  if (latched && !event.released && !is_modifier_key(event)) {
    key_bar_.clear_latches();
    refresh_key_bar();
  }
}

void App::route_key(const KeyEvent& event) {
  // The held modifiers with the key bar's latches.
  const std::uint32_t modifiers = effective_modifiers();
  // A phone's Back key closes the top layer; not while the soft keyboard is up, whose own
  // Back hides it.
  const bool back = event.physical_key == KeyCode::BrowserBack ||
                    event.key == LogicalKey{LogicalKey::Named{NamedKey::BrowserBack}};
  if (!window_state_.desktop_mode && back) {
    if (event.released || key_bar_input().keyboard) return;
    if (go_back()) refresh_key_bar();
    return;
  }
  // Keys belong to the input method while it composes.
  if (ime_.composing()) return;
  if (window_state_.dock_layout.empty() || window_state_.focused_leaf().sessions.empty()) return;

  // The open menu, then the open dialog, then a page take every key; the releases of keys
  // pressed before one opened still reach their session.
  if (menu_ || prompts_.shown() != nullptr || focus_list_ || tab_rename_ || page_showing()) {
    if (const auto held = keys_.take_held_release(event)) {
      send_release_to(held->session, held->encoding, event);
      return;
    }
  }
  if (menu_) {
    if (event.released) return;
    if (const auto key = key_navigation_code(event, modifiers)) menu_key(*key);
    return;
  }
  if (prompts_.shown() != nullptr) {
    if (event.released) return;
    if (const auto key = key_navigation_code(event, modifiers)) prompt_dialog_key(*key);
    return;
  }
  if (focus_list_) {
    focus_list_key(event);
    return;
  }
  if (tab_rename_) {
    tab_rename_key(event);
    return;
  }
  if (page_showing()) {
    page_stage_key(event);
    return;
  }

  // The find bar takes every key but the releases of keys its session saw go down.
  if (window_state_.active_session().search_open) {
    if (const auto held = keys_.take_held_release(event)) {
      send_release_to(held->session, held->encoding, event);
      return;
    }
    if (search_bar_key(event)) return;
  }

  // The browser bar takes its editing and navigation keys while it has focus.
  if (browser_bar_has_focus() && browser_bar_key(event)) return;

  if (escape_clears_selection(event)) return;

  if (const auto match =
          match_shortcut_global(shortcuts_, event, modifiers, *this)) {
    if (dispatch_shortcut(*match, event)) return;
  }
  if (keep_selection_on_shift(event.physical_key)) return;
  // The buttons of a status card (a session that ended or is connecting).
  if (!event.released) {
    if (const auto key = key_event_text_char(event, modifiers);
        key && status_button_key(*key)) {
      return;
    }
  }

  Session& session = window_state_.active_session_mut();
  if (!session.terminal || !session.transport) return;
  const KeyRoute route = keys_.route(
      event, session.id, session::input_encoding_mode(*session.transport, *session.terminal));
  switch (route.to) {
    case KeyDestination::Nowhere:
      return;
    case KeyDestination::PressSession:
      send_release_to(route.session, route.encoding, event);
      return;
    case KeyDestination::Active:
      break;
  }

  const std::optional<session::Bytes> bytes = encode_key_for_session(
      event, modifiers, *session.terminal, route.encoding, keys_.win32_keys());
  if (!bytes || bytes->empty()) return;

  if (!event.released && !is_modifier_key(event)) {
    clear_terminal_selection(active_selection_target(), false);
    session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
    session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
    redraw_requested_ = true;
    if (settings_.hide_mouse && !window_state_.cursor_forced) {
      window_->set_cursor_visible(false);
      keys_.note_pointer_hidden();
    }
  }
  send_input_to_active(*bytes);
}

bool App::go_back() {
  if (menu_) return close_dialog();
  if (page_showing() && page_navigate_back()) return true;
  // Escape closes the dialog, the find bar, or reaches the program.
  KeyEvent escape;
  escape.key.value = LogicalKey::Named{NamedKey::Escape};
  escape.key_without_modifiers = escape.key;
  escape.physical_key = KeyCode::Escape;
  dispatch_key(escape);
  return true;
}

void App::send_release_to(SessionId id, InputEncoding encoding, const KeyEvent& event) {
  const auto found = find_session_path(window_state_.dock_root, id);
  if (!found) return;
  const SessionScopeGuard scope = window_state_.scope_session(found->first, id, found->second);
  Session& session = window_state_.active_session_mut();
  if (!session.terminal || !session.transport) return;
  const std::optional<session::Bytes> bytes = encode_key_for_session(
      event, keys_.modifiers(), *session.terminal, encoding, keys_.win32_keys());
  if (bytes && !bytes->empty()) send_input_to_active(*bytes);
}

void App::send_input_to_active(session::Bytes bytes) {
  Session& session = window_state_.active_session_mut();
  if (session.transport) session.transport->send_input(std::move(bytes), base::clock_now(clock_));
}

bool App::escape_clears_selection(const KeyEvent& event) {
  switch (keys_.escape(event, has_selection(window_state_.active_session()))) {
    case EscapeStep::Pass:
      return false;
    case EscapeStep::Swallow:
      return true;
    case EscapeStep::ClearSelection:
      break;
  }
  Session& session = window_state_.active_session_mut();
  clear_terminal_selection(active_selection_target(), false);
  session.dirty |= dirty::selection | dirty::content;
  redraw_requested_ = true;
  return true;
}

bool App::keep_selection_on_shift(KeyCode key) {
  const Session& session = window_state_.active_session();
  if (session.kind == kBrowserSessionKind || !session.terminal) return false;
  if (session.terminal->alternate_screen_active() || session.terminal->mouse_tracking()) {
    return false;
  }
  return has_selection(session) && (key == KeyCode::ShiftLeft || key == KeyCode::ShiftRight);
}

}  // namespace vexa::app
