// Key dispatch: which part of the window takes a key event. The stages are asked in a fixed
// order and the first that takes the event ends it; what no stage takes goes to the active
// session, encoded for its program.
#include <variant>

#include "app/app.h"
#include "app/key_encoding.h"
#include "app/pane_selection.h"

namespace vexa::app {

namespace {

bool is_escape(const KeyEvent& event) {
  const auto* named = std::get_if<LogicalKey::Named>(&event.key.value);
  return (named != nullptr && named->key == NamedKey::Escape) ||
         event.physical_key == KeyCode::Escape;
}

bool has_selection(const Session& session) {
  return session.kind == kTerminalSessionKind && session.terminal &&
         session.terminal->selection().has_value();
}

}  // namespace

void App::dispatch_key(const KeyEvent& event) {
  assert_ui_thread();
  if (!event.released) keyboard_in_use_ = true;
  // Keys belong to the input method while it composes.
  if (ime_.composing()) return;
  if (window_state_.dock_layout.empty() || window_state_.focused_leaf().sessions.empty()) return;

  if (escape_clears_selection(event)) return;

  if (const auto match =
          match_shortcut_global(shortcuts_, event, modifiers_, *this)) {
    if (dispatch_shortcut(*match, event)) return;
  }
  if (keep_selection_on_shift(event.physical_key)) return;

  Session& session = window_state_.active_session_mut();
  if (!session.terminal || !session.transport) return;
  const InputEncoding current = session_input_encoding(*session.transport, *session.terminal);
  InputEncoding encoding = current;
  const auto code = static_cast<std::uint8_t>(event.physical_key);
  if (!event.released) {
    pressed_keys_[code] = {session.id, current};
  } else {
    const auto found = pressed_keys_.find(code);
    if (found != pressed_keys_.end()) {
      const PressedKey pressed = found->second;
      pressed_keys_.erase(found);
      if (pressed.session != session.id) {
        // The program that saw the key go down gets it back up, or would keep it held.
        send_release_to(pressed.session, pressed.encoding, event);
        return;
      }
      encoding = pressed.encoding;
    } else if (current != InputEncoding::Win32Records) {
      // A release without a press here only makes sense to a program that wants every release.
      return;
    }
  }

  const std::optional<transport::Bytes> bytes =
      encode_key_for_session(event, modifiers_, *session.terminal, encoding, win32_keys_);
  if (!bytes || bytes->empty()) return;

  if (!event.released && !is_modifier_key(event)) {
    clear_terminal_selection(active_selection_target(), false);
    session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
    session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
    redraw_requested_ = true;
    if (settings_.hide_mouse && !window_state_.cursor_forced) {
      window_->set_cursor_visible(false);
      pointer_hidden_for_typing_ = true;
    }
  }
  send_input_to_active(*bytes);
}

void App::send_release_to(SessionId id, InputEncoding encoding, const KeyEvent& event) {
  const auto found = find_session_path(window_state_.dock_root, id);
  if (!found) return;
  const SessionScopeGuard scope = window_state_.scope_session(found->first, id, found->second);
  Session& session = window_state_.active_session_mut();
  if (!session.terminal || !session.transport) return;
  const std::optional<transport::Bytes> bytes =
      encode_key_for_session(event, modifiers_, *session.terminal, encoding, win32_keys_);
  if (bytes && !bytes->empty()) send_input_to_active(*bytes);
}

void App::send_input_to_active(transport::Bytes bytes) {
  Session& session = window_state_.active_session_mut();
  if (session.transport) session.transport->send_input(std::move(bytes), base::clock_now(clock_));
}

bool App::escape_clears_selection(const KeyEvent& event) {
  if (!is_escape(event)) return false;
  const Session& session = window_state_.active_session();
  const bool selected = has_selection(session);
  const auto clear = [&] {
    Session& s = window_state_.active_session_mut();
    clear_terminal_selection(active_selection_target(), false);
    s.dirty |= dirty::selection | dirty::content;
    redraw_requested_ = true;
  };
  if (escape_latch_) {
    if (event.released) {
      escape_latch_ = false;
      return true;
    }
    if (event.repeat) return true;
    escape_latch_ = selected;
    if (selected) clear();
    return selected;
  }
  if (!event.released && selected) {
    escape_latch_ = true;
    clear();
    return true;
  }
  return false;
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
