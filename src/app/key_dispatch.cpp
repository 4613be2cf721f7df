// Key dispatch: which part of the window takes a key event. The stages are asked in the fixed
// order of kKeyStages and the first that takes the event ends it; the last is the active
// session, which gets the key encoded for its program.
#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/input/key_encoding.h"
#include "app/model/pane_selection.h"
#include "app/model/session_attention.h"
#include "app/pages/tab_cycle.h"
#include "app/terminal_view/keyboard_commands.h"
#include "app/terminal_view/terminal_view_geometry.h"

namespace vexa::app {

void AppCore::dispatch_key(const KeyEvent& event) {
  assert_ui_thread();
  const bool latched = f().key_bar_.latched_modifiers() != 0;
  route_key(event);
  // A latch holds for the one key it modifies.
  if (latched && !event.released && !is_modifier_key(event)) {
    f().key_bar_.clear_latches();
  }
}

std::optional<KeyStage> AppCore::route_key(const KeyEvent& event) {
  // The held modifiers with the key bar's latches.
  const std::uint32_t modifiers = f().keys_.modifiers() | f().key_bar_.latched_modifiers();
  for (const KeyStage stage : kKeyStages) {
    if (key_stage_takes(stage, event, modifiers)) return stage;
  }
  return std::nullopt;
}

bool AppCore::key_stage_takes(KeyStage stage, const KeyEvent& event, std::uint32_t modifiers) {
  switch (stage) {
    case KeyStage::Ime:
      // Keys belong to the input method while it composes.
      return f().ime_.composing();
    case KeyStage::Back: {
      // A phone's Back key closes the top layer; not while the soft keyboard is up, whose own
      // Back hides it.
      const bool back = event.physical_key == KeyCode::BrowserBack ||
                        event.key == LogicalKey{LogicalKey::Named{NamedKey::BrowserBack}};
      if (f().window_state_.desktop_mode || !back) return false;
      if (!event.released && !f().key_bar_.input().keyboard && go_back()) f().key_bar_.refresh();
      return true;
    }
    case KeyStage::TabMove:
      return tab_move_key(event, modifiers);
    case KeyStage::NoSession:
      return f().window_state_.dock_layout.empty() ||
             f().window_state_.focused_leaf().sessions.empty();
    case KeyStage::HeldRelease: {
      // The open menu, dialog, focus list, rename field, page or find bar take every key; the releases of keys pressed
      // before one opened still reach their session.
      const bool layer = f().menu_.shown() || f().prompts_.shown() != nullptr ||
                         f().focus_list_.is_open() || f().tab_rename_.is_open() || page_showing() ||
                         f().window_state_.active_session().search_open;
      if (!layer) return false;
      const auto held = f().keys_.take_held_release(event);
      if (!held) return false;
      send_release_to(held->session, held->encoding, event);
      return true;
    }
    case KeyStage::Menu:
      if (!f().menu_.shown()) return false;
      if (event.released) return true;
      if (const auto key = key_navigation_code(event, modifiers)) f().menu_.key(*key);
      return true;
    case KeyStage::TextSelection:
      return read_only_selection_key(event, modifiers);
    case KeyStage::Dialog:
      if (f().prompts_.shown() == nullptr) return false;
      if (event.released) return true;
      if (const auto key = key_navigation_code(event, modifiers)) f().prompts_.key(*key);
      return true;
    case KeyStage::FocusList:
      if (!f().focus_list_.is_open()) return false;
      f().focus_list_.key(event);
      return true;
    case KeyStage::TabRename:
      if (!f().tab_rename_.is_open()) return false;
      f().tab_rename_.key(event);
      return true;
    case KeyStage::Page:
      if (!page_showing()) return false;
      page_stage_key(event);
      return true;
    case KeyStage::SearchBar:
      return f().window_state_.active_session().search_open &&
             f().find_bar_.key(event, f().keys_.modifiers());
    case KeyStage::BrowserBar:
      // The browser bar takes its editing and navigation keys while it has focus.
      return f().browser_bars_.has_focus() && f().browser_bars_.key(event);
    case KeyStage::TerminalSelection:
      return escape_clears_selection(event);
    case KeyStage::Shortcuts: {
      const auto match = match_shortcut_global(f().shortcuts_, event, modifiers, *this);
      return match && dispatch_shortcut(*match, event);
    }
    case KeyStage::PrimaryPaste: {
      // The release goes with its press: neither reaches the program.
      const Session& active = f().window_state_.active_session();
      if (!is_primary_paste_key(event, modifiers) || f().clipboard_ == nullptr ||
          !is_terminal(active) || !active.transport) {
        return false;
      }
      if (!event.released) paste_primary_selection();
      return true;
    }
    case KeyStage::ShiftSelection:
      return keep_selection_on_shift(event.physical_key);
    case KeyStage::StatusButtons: {
      // The buttons of a status card (a session that ended or is connecting).
      if (event.released) return false;
      const auto key = key_event_text_char(event, modifiers);
      return key && status_button_key(*key);
    }
    case KeyStage::Session:
      return send_key_to_session(event, modifiers);
  }
  return false;
}

// The shortcut stage: whether a command that asks applies now (one that does not leaves its key
// to the session; the list, rename and find bar keys are their panels' own), and what a matched
// command does.
bool AppCore::command_available(CommandId command) const {
  if (f().window_state_.dock_layout.empty() || f().window_state_.focused_leaf().sessions.empty()) {
    return false;
  }
  // An open menu or dialog takes every key itself.
  if (f().menu_.state() || f().prompts_.shown() != nullptr) return false;
  const Session& active = f().window_state_.active_session();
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
      return tab_cycle_order(f().window_state_.dock_layout, f().window_state_.dock_root).size() >=
             2;
    case CommandId::Copy:
      return f().clipboard_ != nullptr && terminal_shown &&
             active.terminal->selection().has_value();
    case CommandId::Paste:
      return f().clipboard_ != nullptr;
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
      return waiting_session_count(f().window_state_.dock_root, active.id) > 0;
    case CommandId::PinToggleOnly:
    case CommandId::PinToggleTab:
    case CommandId::SessionGoTo:
      return pinned_view_on() || count_sessions(f().window_state_.dock_root) >= 2;
    case CommandId::ScrollPromptUp:
    case CommandId::ScrollPromptDown:
      return terminal_shown && active.terminal->prompts_marked();
    default:
      break;
  }
  if (browser_command_for(command)) return f().browser_.host() != nullptr && active_browser_pane();
  if (selection_key(command)) {
    return terminal_shown && keyboard_may_select(active) &&
           keyboard_selection_anchor(active).has_value();
  }
  return false;
}

bool AppCore::dispatch_shortcut(const ShortcutMatch& match, const KeyEvent& event) {
  const bool pressed = !event.released;
  if (selection_key(match.command))
    return keyboard_selection_command(*this, match.command, pressed);
  switch (match.command) {
    case CommandId::TabNew:
      return new_tab_command();
    case CommandId::TabClose:
      return close_active_tab();
    case CommandId::TabNext:
      return step_tab(+1);
    case CommandId::TabPrevious:
      return step_tab(-1);
    case CommandId::Copy:
      return copy_terminal_selection();
    case CommandId::Paste:
      return paste_shortcut();
    case CommandId::ScrollPageUp:
    case CommandId::ScrollPageDown:
    case CommandId::ScrollTop:
    case CommandId::ScrollBottom:
      return scroll_command(*this, match.command);
    case CommandId::TabToggleMute:
      return toggle_session_mute(f().window_state_.active_session().id);
    case CommandId::FocusNextWaiting:
      return focus_next_waiting();
    case CommandId::PinToggleOnly:
      return pressed && toggle_pinned_only();
    case CommandId::PinToggleTab:
      return pressed && pin_only(f().window_state_.active_session().id);
    case CommandId::SearchFind:
      return pressed && f().find_bar_.open();
    // A zoom key is taken even at a limit, where it changes nothing.
    case CommandId::ZoomIn:
    case CommandId::ZoomOut:
      if (pressed) zoom_session_by(match.command == CommandId::ZoomIn ? 1.0f : -1.0f);
      return true;
    case CommandId::ZoomReset:
      if (pressed) reset_session_zoom();
      return true;
    case CommandId::AddressFocus:
      return pressed && f().browser_bars_.focus_address();
    case CommandId::SessionGoTo:
      return pressed && f().focus_list_.toggle_sessions();
    case CommandId::PaletteOpen:
      return pressed && f().focus_list_.toggle_palette();
    case CommandId::ScrollPromptUp:
    case CommandId::ScrollPromptDown:
      return scroll_command(*this, match.command);
    case CommandId::SearchNext:
      return pressed && f().find_bar_.step(false);
    case CommandId::SearchPrevious:
      return pressed && f().find_bar_.step(true);
    default:
      break;
  }
  if (const std::optional<BrowserCommand> command = browser_command_for(match.command)) {
    return pressed && browser_command(*command);
  }
  return false;
}

bool AppCore::send_key_to_session(const KeyEvent& event, std::uint32_t modifiers) {
  Session& session = f().window_state_.active_session_mut();
  if (!session.terminal || !session.transport) return false;
  const KeyRoute route = f().keys_.route(
      event, session.id, session::input_encoding_mode(*session.transport, *session.terminal));
  switch (route.to) {
    case KeyDestination::Nowhere:
      return false;
    case KeyDestination::PressSession:
      send_release_to(route.session, route.encoding, event);
      return true;
    case KeyDestination::Active:
      break;
  }

  const std::optional<session::Bytes> bytes = encode_key_for_session(
      event, modifiers, *session.terminal, route.encoding, f().keys_.win32_keys());
  if (!bytes || bytes->empty()) return false;

  if (!event.released && !is_modifier_key(event)) {
    // Only a change asks for a frame: one sent for nothing holds the echo's frame back.
    bool changed = clear_terminal_selection(active_selection_target(), false);
    if (!session.terminal->viewport_at_bottom()) {
      session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
      changed = true;
    }
    if (changed) {
      session.dirty |= dirty::content | dirty::scrollbar | dirty::selection;
      f().redraw_requested_ = true;
    }
    if (f().settings_.hide_mouse && !f().window_state_.cursor_forced) {
      f().window_->set_cursor_visible(false);
      f().keys_.note_pointer_hidden();
    }
  }
  send_input_to_active(*bytes);
  return true;
}

bool AppCore::go_back() {
  if (f().menu_.shown()) return close_dialog();
  if (page_showing() && page_navigate_back()) return true;
  // Escape closes the dialog, the find bar, or reaches the program.
  KeyEvent escape;
  escape.key.value = LogicalKey::Named{NamedKey::Escape};
  escape.key_without_modifiers = escape.key;
  escape.physical_key = KeyCode::Escape;
  dispatch_key(escape);
  return true;
}

void AppCore::send_release_to(SessionId id, InputEncoding encoding, const KeyEvent& event) {
  const auto found = find_session_path(f().window_state_.dock_root, id);
  if (!found) return;
  const SessionScopeGuard scope = f().window_state_.scope_session(found->first, id, found->second);
  Session& session = f().window_state_.active_session_mut();
  if (!session.terminal || !session.transport) return;
  const std::optional<session::Bytes> bytes = encode_key_for_session(
      event, f().keys_.modifiers(), *session.terminal, encoding, f().keys_.win32_keys());
  if (bytes && !bytes->empty()) send_input_to_active(*bytes);
}

void AppCore::send_input_to_active(session::Bytes bytes) {
  Session& session = f().window_state_.active_session_mut();
  if (session.transport)
    session.transport->send_input(std::move(bytes), base::clock_now(f().clock_));
}

bool AppCore::escape_clears_selection(const KeyEvent& event) {
  switch (f().keys_.escape(event, has_selection(f().window_state_.active_session()))) {
    case EscapeStep::Pass:
      return false;
    case EscapeStep::Swallow:
      return true;
    case EscapeStep::ClearSelection:
      break;
  }
  Session& session = f().window_state_.active_session_mut();
  clear_terminal_selection(active_selection_target(), false);
  session.dirty |= dirty::selection | dirty::content;
  f().redraw_requested_ = true;
  return true;
}

bool AppCore::keep_selection_on_shift(KeyCode key) {
  const Session& session = f().window_state_.active_session();
  if (!session.terminal || !scrolls_locally(session)) return false;
  return has_selection(session) && (key == KeyCode::ShiftLeft || key == KeyCode::ShiftRight);
}

// Typed and composed text: committed text goes to the focus list, the rename field, a page's
// focused field, the key bar's latches, the find bar or a browser bar, else to the active
// terminal as UTF-8, and nowhere over a menu or a dialog; a composition goes to the input
// method over the terminals.
bool AppCore::on_text_input(const TextInput& input) {
  if (std::holds_alternative<TextInput::CompositionStarted>(input.value)) return false;
  if (const auto* preedit = std::get_if<TextInput::Preedit>(&input.value)) {
    return update_ime_composition(preedit->text);
  }
  if (std::holds_alternative<TextInput::CompositionEnded>(input.value)) {
    return update_ime_composition({});
  }
  const std::string& text = std::get<TextInput::Commit>(input.value).text;
  const bool ended = update_ime_composition({});
  if (text.empty()) return ended;
  if (f().window_state_.dock_layout.empty() || f().window_state_.focused_leaf().sessions.empty()) {
    return ended;
  }
  // Over a menu or a dialog typed text goes nowhere; on a page it goes into the focused field.
  if (f().menu_.shown() || f().prompts_.shown() != nullptr) return ended;
  if (f().focus_list_.text_input(text)) return true;
  if (f().tab_rename_.text_input(text)) return true;
  if (page_showing()) return insert_into_focused_target(text) || ended;
  if (f().key_bar_.type_with_latches(text)) return true;
  if (f().find_bar_.type(text)) return true;
  if (f().browser_bars_.type(text)) return true;
  Session& session = f().window_state_.active_session_mut();
  if (session.kind != SessionKind::Terminal || !session.terminal || !session.transport) {
    return ended;
  }
  clear_terminal_selection(active_selection_target(), false);
  session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  session.dirty |= dirty::content | dirty::scrollbar;
  f().redraw_requested_ = true;
  if (f().settings_.hide_mouse && !f().window_state_.cursor_forced)
    f().window_->set_cursor_visible(false);
  send_input_to_active(session::Bytes(text.begin(), text.end()));
  return true;
}

// Ctrl+C copies and Escape clears a shown dialog's or page's selection.
bool AppCore::read_only_selection_key(const KeyEvent& event, std::uint32_t modifiers) {
  if (event.released || f().menu_.shown()) return false;
  const TextTarget target = f().read_only_selection_.target();
  // The focus list and the rename field sit over a page: its selection is not theirs.
  if ((f().focus_list_.is_open() || f().tab_rename_.is_open()) && target != TextTarget::Dialog)
    return false;
  if (!f().read_only_selection_.selection_of(target)) return false;
  if (event.key == LogicalKey{LogicalKey::Named{NamedKey::Escape}})
    return f().read_only_selection_.clear();
  const auto* c = std::get_if<LogicalKey::Character>(&event.key_without_modifiers.value);
  if ((modifiers & modifier::ctrl) == 0 || c == nullptr || (c->text != "c" && c->text != "C")) {
    return false;
  }
  return f().read_only_selection_.copy();
}

}  // namespace vexa::app
