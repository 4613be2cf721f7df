// Text input and the input method: committed text goes to the active terminal as UTF-8, the
// composition in progress is kept for the focused terminal, and the caret rectangle the input
// method places its candidate window beside follows the terminal cursor. The window's own text
// fields join here as they arrive; until then the terminal and its find bar are where text goes.
#include "app/app.h"
#include "app/input/printable_text.h"
#include "app/model/pane_selection.h"

namespace vexa::app {

void App::enable_text_input() {
  if (!window_state_.desktop_mode) return;
  ime_.enable(*window_);
}

bool App::on_text_input(const TextInput& input) {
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
  if (window_state_.dock_layout.empty() || window_state_.focused_leaf().sessions.empty()) {
    return ended;
  }
  // Over a menu or a dialog typed text goes nowhere; on a page it goes into the focused field.
  if (menu_.shown() || prompts_.shown() != nullptr) return ended;
  if (focus_list_.text_input(text)) return true;
  if (tab_rename_.text_input(text)) return true;
  if (page_showing()) return insert_into_focused_target(text) || ended;
  if (key_bar_.type_with_latches(text)) return true;
  if (find_bar_.type(text)) return true;
  if (browser_bars_.type(text)) return true;
  Session& session = window_state_.active_session_mut();
  if (session.kind != SessionKind::Terminal || !session.terminal || !session.transport) {
    return ended;
  }
  clear_terminal_selection(active_selection_target(), false);
  session.terminal->scroll_viewport(terminal::ScrollTarget::Bottom);
  session.dirty |= dirty::content | dirty::scrollbar;
  redraw_requested_ = true;
  if (settings_.hide_mouse && !window_state_.cursor_forced) window_->set_cursor_visible(false);
  send_input_to_active(session::Bytes(text.begin(), text.end()));
  return true;
}

bool App::update_ime_composition(const std::string& preedit) {
  if (!window_state_.desktop_mode) return false;
  DockLeaf* leaf = window_state_.dock_layout.empty() ? nullptr : &window_state_.focused_leaf_mut();
  Session* focused =
      leaf != nullptr && leaf->active < leaf->sessions.size() ? &leaf->sessions[leaf->active]
                                                              : nullptr;
  const bool terminal_place =
      window_active_ && focused != nullptr && focused->kind == SessionKind::Terminal;
  if (!ime_.compose(preedit, terminal_place)) return false;
  if (terminal_place) focused->dirty |= dirty::cursor;
  set_redraw_flag(render::OverlayLayer::Preedit);
  return true;
}

std::optional<ImeRequest::Area> App::terminal_cursor_rect() const {
  if (!window_active_ || window_state_.dock_layout.empty()) return std::nullopt;
  const DockLeaf& leaf = window_state_.focused_leaf();
  if (leaf.active >= leaf.sessions.size()) return std::nullopt;
  const Session& session = leaf.sessions[leaf.active];
  if (session.kind != SessionKind::Terminal) return std::nullopt;
  return caret_area(session);
}

void App::update_ime_area() {
  if (!ime_.enabled()) return;
  if (const auto area = terminal_cursor_rect()) ime_.place_caret(*area, *window_);
}

}  // namespace vexa::app
