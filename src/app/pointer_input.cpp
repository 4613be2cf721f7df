// The pointer's road into the App: samples from the input tracker go to the open menu or
// dialog, a left press on a dock's tab strip to its part, a right press to the context menu,
// then to the pages, the wheel, a program that tracks the mouse, or the selection drag. A press
// belongs to whoever took it until its release: the program of that session (wherever focus
// went since, whatever mode it is in now) or the selection drag. Shift bypasses the program.
#include <algorithm>
#include <cmath>

#include "app/app_core.h"
#include "app/app_core_features.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "vt/key.h"

namespace vexa::app {

namespace {

// The engine encoder's button code of a pointer button; 255 none.
std::uint8_t encoder_button(PointerButton button) {
  switch (button.code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 7;
    case 4: return 8;
    default: return 255;
  }
}

bool tracked_button(PointerButton button) { return button.code >= 0 && button.code <= 4; }

// Beyond any wheel or touchpad; keeps the arithmetic finite.
constexpr float kWheelLimit = 1e6f;

bool sane_wheel(WindowEvent::Wheel& wheel) {
  if (!std::isfinite(wheel.dx) || !std::isfinite(wheel.dy)) return false;
  wheel.dx = std::clamp(wheel.dx, -kWheelLimit, kWheelLimit);
  wheel.dy = std::clamp(wheel.dy, -kWheelLimit, kWheelLimit);
  return true;
}

terminal::MouseInput mouse_input(const render::GridLayout& pane, double x, double y) {
  const auto rest = [](std::uint32_t total, std::uint32_t used, std::uint32_t before) {
    return total > used + before ? total - used - before : 0u;
  };
  terminal::MouseInput in;
  in.screen_width = pane.width;
  in.screen_height = pane.height;
  in.cell_width = pane.cell_width;
  in.cell_height = pane.cell_height;
  in.padding_top = pane.pad_top;
  in.padding_left = pane.pad_left;
  in.padding_bottom = rest(pane.height, std::uint32_t{pane.rows} * pane.cell_height, pane.pad_top);
  in.padding_right = rest(pane.width, std::uint32_t{pane.columns} * pane.cell_width, pane.pad_left);
  in.x = static_cast<float>(x - double(pane.x));
  in.y = static_cast<float>(y - double(pane.y));
  return in;
}

}  // namespace

bool AppCore::on_pointer_sample(const PointerSample& sample) {
  if (const auto* wheel = std::get_if<PointerSample::Wheel>(&sample.value)) {
    if (wheel->position) {
      f().window_state_.last_cursor_x = wheel->position->x;
      f().window_state_.last_cursor_y = wheel->position->y;
    }
    return on_scroll(wheel->delta);
  }
  if (const auto* gesture = std::get_if<PointerSample::Gesture>(&sample.value)) {
    return gesture->kind == GestureKind::Zoom ? pinch_zoom(*gesture)
                                              : f().touch_.two_finger_pan(*gesture);
  }
  const auto* pointer = std::get_if<PointerSample::Pointer>(&sample.value);
  if (pointer == nullptr) return false;
  // A tap that waits behind its plate acts before anything newer does.
  if (f().press_feedback_.tap_waiting()) {
    const bool tapped = f().press_feedback_.run_deferred_tap();
    return on_pointer_sample(sample) || tapped;
  }
  // Whether the last pointer was a finger: handles, menus and field clicks follow it.
  if (pointer->position &&
      f().window_state_.touch_mode != (pointer->device == PointerDevice::Touch)) {
    f().window_state_.touch_mode = pointer->device == PointerDevice::Touch;
    // The terminal's and a status card's selection handles show in touch mode only.
    f().window_state_.active_session_mut().dirty |= dirty::selection;
    if (const auto card = f().status_cards_.text_session();
        card && f().status_cards_.text_selection() && f().renderer_) {
      f().status_cards_.select(*card, f().status_cards_.text_selection(),
                               f().window_state_.touch_mode, *f().renderer_, f().palette_);
    }
    redraw(Redraw::now());
  }
  // The key bar sits over everything of the touch layout.
  if (const auto taken = f().key_bar_.pointer(*pointer)) return *taken;
  if (const auto taken = f().touch_.pointer(*pointer)) return *taken;
  const std::optional<PressTarget> plate = f().press_feedback_.mouse_press(*pointer);
  const bool changed = route_pointer(*pointer);
  return f().press_feedback_.follow_mouse(*pointer, plate) || changed;
}

bool AppCore::route_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.position) {
    f().window_state_.last_cursor_x = pointer.position->x;
    f().window_state_.last_cursor_y = pointer.position->y;
  }
  const bool pressed = pointer.action == PointerAction::Pressed;
  if (pressed && pointer.button.code >= 0 && pointer.button.code <= 2) {
    f().keys_.note_pointer_button();
  }
  // A press or the pointer leaving ends the tooltip; the next move finds the part again.
  if (pressed || pointer.action == PointerAction::Left) {
    f().tooltips_.forget_chrome();
    close_overlay();
  }
  // A press anywhere lets a status card's selection go (a press on its text starts another),
  // except the right press on it that opens its menu.
  if (pressed && f().status_cards_.text_selection() && f().renderer_ &&
      !(pointer.button.code == 1 && pointer.position &&
        f().read_only_selection_.point_in_card_selection(
            static_cast<float>(pointer.position->x), static_cast<float>(pointer.position->y)))) {
    f().status_cards_.select(*f().status_cards_.text_session(), std::nullopt, false, *f().renderer_,
                             f().palette_);
    redraw(Redraw::now());
  }
  // The menu and the dialog sit over everything; a right press opens the context menu of what
  // lies under it (or closes an open menu), unless a program tracking the mouse takes it.
  if (const auto taken = f().menu_.pointer(pointer)) return *taken;
  if (const auto taken = text_selection_pointer(pointer)) return *taken;
  if (const auto taken = f().prompts_.pointer(pointer)) return *taken;
  if (const auto taken = f().focus_list_.pointer(pointer)) return *taken;
  if (const auto taken = f().tab_rename_.pointer(pointer)) return *taken;
  if (const auto taken = f().toasts_.pointer(pointer)) return *taken;
  // Then the window's edges, the dividers and a tab held or dragged.
  if (const auto taken = dock_pointer(pointer)) return *taken;
  // Then a left press on a dock's tab strip, over the pages and the
  // terminals.
  if (pressed && pointer.button.code == 0 && pointer.position) {
    if (auto hit = chrome_hit_at(pointer.position->x, pointer.position->y)) {
      if (hit->second.kind == render::ChromeButton::Tab) {
        return press_tab(std::move(hit->first), hit->second.index,
                         static_cast<float>(pointer.position->x),
                         static_cast<float>(pointer.position->y));
      }
      const bool done =
          activate_chrome_button(hit->second.kind, std::move(hit->first), hit->second.index);
      if (done) f().redraw_requested_ = true;
      return done;
    }
    // The status card over the pane: its buttons act, a press on its text selects.
    const PressTarget target = hit_test(static_cast<float>(pointer.position->x),
                                        static_cast<float>(pointer.position->y), false);
    if (const auto* card = target.get<PressTarget::StatusCard>()) {
      if (card->button) {
        const bool done = run_status_action(card->session, *card->button);
        redraw(Redraw::now());
        return done;
      }
      if (pointer.device != PointerDevice::Touch) {
        return f().read_only_selection_.press_status_card(card->session, pointer.position->x,
                                                          pointer.position->y);
      }
    }
  }
  if (pressed && pointer.button.code == 1 && pointer.position &&
      (f().menu_.shown() || f().prompts_.shown() != nullptr ||
       !program_takes_press(pointer.position->x, pointer.position->y))) {
    return open_context_menu(pointer.position->x, pointer.position->y);
  }
  if (const auto taken = page_pointer(pointer)) return *taken;
  switch (pointer.action) {
    case PointerAction::Moved: {
      if (!pointer.position) return false;
      // Both run: the move reaches the program and the hover target follows the pointer.
      const bool moved = on_pointer_moved(pointer.position->x, pointer.position->y);
      const bool hover_changed = f().link_hover_.update();
      return moved || hover_changed;
    }
    case PointerAction::Pressed:
    case PointerAction::Released:
      return on_mouse_button(pointer.button, pointer.action == PointerAction::Pressed);
    case PointerAction::Cancelled:
      return reset_pointer_state();
    case PointerAction::Entered:
    case PointerAction::Left:
      return false;
  }
  return false;
}

bool AppCore::program_takes_press(double x, double y) const {
  if (f().keys_.modifiers() & modifier::shift) return false;
  const std::optional<PaneHit> hit = terminal_pane_at(x, y);
  if (!hit) return false;
  const Session& session =
      leaf_at_path(f().window_state_.dock_root, hit->path)->sessions[hit->index];
  return is_terminal(session) && session.terminal->mouse_tracking();
}

bool AppCore::on_mouse_button(PointerButton button, bool pressed) {
  if (!tracked_button(button)) return false;
  const double x = f().window_state_.last_cursor_x;
  const double y = f().window_state_.last_cursor_y;
  const auto bit = static_cast<std::uint16_t>(1u << button.code);
  std::optional<SessionId>& owner = f().press_owner_[static_cast<std::size_t>(button.code)];
  if (!pressed) {
    if ((f().window_state_.held_buttons & bit) == 0) return false;
    f().window_state_.held_buttons =
        static_cast<std::uint16_t>(f().window_state_.held_buttons & ~bit);
    const std::optional<SessionId> program = std::exchange(owner, std::nullopt);
    if (!program) {
      if (button.code != 0) return false;
      return finish_pointer_gesture(GestureEnd::Released);
    }
    const auto found = find_session_path(f().window_state_.dock_root, *program);
    if (!found) return false;
    const SessionScopeGuard scope =
        f().window_state_.scope_session(found->first, *program, found->second);
    return deliver_mouse_report(1, encoder_button(button), x, y);
  }

  // A press of a button held already: its release was lost (it went up outside the window
  // without a grab); end that press first.
  bool changed = (f().window_state_.held_buttons & bit) != 0 && on_mouse_button(button, false);
  if (button.code == 0 && f().window_state_.held_buttons == 0 && f().find_bar_.click(x, y, false)) {
    return true;
  }
  if (button.code == 0 && f().window_state_.held_buttons == 0 &&
      f().browser_bars_.click(x, y, false)) {
    return true;
  }
  if (button.code == 0 && f().window_state_.held_buttons == 0 && f().scrollbar_.press(x, y)) {
    f().window_state_.held_buttons = bit;
    return true;
  }
  const std::optional<PaneHit> hit = terminal_pane_at(x, y);
  if (!hit) return changed;
  if (button.code == 0 && f().link_hover_.open_at(x, y)) return true;
  changed |= focus_session(hit->path, hit->index);
  f().window_state_.held_buttons = static_cast<std::uint16_t>(f().window_state_.held_buttons | bit);
  const bool shift = (f().keys_.modifiers() & modifier::shift) != 0;
  if (button.code == 0 && (f().keys_.modifiers() & modifier::alt) != 0 && !shift &&
      click_to_prompt_cursor(hit->cell.first, hit->cell.second)) {
    return true;
  }
  if (report_mouse_to_terminal(0, encoder_button(button), x, y)) {
    owner = f().window_state_.active_session().id;
    return true;
  }
  if (button.code == 0) changed |= begin_pointer_selection(x, y, shift);
  if (button.code == 2) changed |= paste_primary_selection();
  return changed;
}

bool AppCore::on_pointer_moved(double x, double y) {
  if (f().scrollbar_.held()) return f().scrollbar_.drag(y);
  if (f().pointer_.dragging()) {
    const bool changed = f().pointer_.move(f().window_state_, base::clock_now(f().clock_));
    if (changed) f().redraw_requested_ = true;
    return changed;
  }
  for (std::size_t code = 0; code < f().press_owner_.size(); ++code) {
    if (!f().press_owner_[code]) continue;
    const auto found = find_session_path(f().window_state_.dock_root, *f().press_owner_[code]);
    if (!found) return false;
    const SessionScopeGuard scope =
        f().window_state_.scope_session(found->first, *f().press_owner_[code], found->second);
    return deliver_mouse_report(2, encoder_button(PointerButton{std::int16_t(code), 0}), x, y);
  }
  if (f().window_state_.held_buttons != 0) return false;
  // Both bars follow the pointer, so both are asked.
  const bool search_bar_changed = f().find_bar_.hover(x, y);
  const bool browser_bar_changed = f().browser_bars_.hover(x, y);
  if (search_bar_changed || browser_bar_changed) {
    f().redraw_requested_ = true;
    update_overlay();
  }
  const std::optional<PaneHit> hit = terminal_pane_at(x, y);
  if (!hit) return false;
  const DockLeaf* leaf = leaf_at_path(f().window_state_.dock_root, hit->path);
  const Session& session = leaf->sessions[hit->index];
  if (!is_terminal(session) || !session.terminal->mouse_tracking()) return false;
  const SessionScopeGuard scope =
      f().window_state_.scope_session(hit->path, session.id, hit->index);
  return report_mouse_to_terminal(2, 255, x, y);
}

bool AppCore::report_mouse_to_terminal(std::uint8_t action, std::uint8_t button, double x,
                                       double y) {
  Session& session = f().window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  if (f().keys_.modifiers() & modifier::shift) {
    session.terminal->reset_mouse_encoder();
    return false;
  }
  return deliver_mouse_report(action, button, x, y);
}

bool AppCore::deliver_mouse_report(std::uint8_t action, std::uint8_t button, double x, double y) {
  Session& session = f().window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  terminal::MouseInput in = mouse_input(session.pane_layout, x, y);
  in.mods = static_cast<std::uint16_t>(f().keys_.modifiers() & 0xF);
  in.action = action;
  in.button = button;
  in.any_button_held = f().window_state_.held_buttons != 0;
  const std::string bytes = session.terminal->encode_mouse(in);
  if (bytes.empty()) return false;
  if (f().pointer_.dragging()) f().pointer_.cancel(f().window_state_, *f().window_);
  clear_terminal_selection(selection_target(session), false);
  send_input_to_active(session::Bytes(bytes.begin(), bytes.end()));
  return true;
}

bool AppCore::reset_pointer_state() {
  f().terminal_wheel_.reset();
  return finish_pointer_gesture(GestureEnd::Cancelled);
}

// The one place a pointer gesture ends. A release applies what the gesture did (a tab lands, a
// divider keeps its last place, a selection is kept and copied, a dragged list flings); a
// cancel (a reset, a cancelled touch, the window losing the focus) drops every gesture with its
// traces, and a program that saw a press still gets its release.
bool AppCore::finish_pointer_gesture(GestureEnd end) {
  if (end == GestureEnd::Released) {
    if (!std::holds_alternative<std::monostate>(dock_gesture())) {
      return dock_pointer_release(static_cast<float>(f().window_state_.last_cursor_x),
                                  static_cast<float>(f().window_state_.last_cursor_y), true);
    }
    if (f().page_input_.dragging_field()) {
      f().page_input_.end_field_drag();
      return true;
    }
    if (f().read_only_selection_.dragging()) {
      f().read_only_selection_.finish();
      return true;
    }
    if (f().terminal_handles_.finish()) return true;
    if (finish_drag_scrolls(GestureEnd::Released)) return true;
    if (f().scrollbar_.held()) {
      f().scrollbar_.release();
      return false;
    }
    const PointerRelease release = f().pointer_.release(f().window_state_, *f().window_);
    if (release.copy) {
      copy_terminal_selection();
      set_primary_from_selection();
    }
    return release.changed;
  }
  bool changed = finish_drag_scrolls(GestureEnd::Cancelled);
  f().scrollbar_.release();
  // A program that saw a press sees its release; a selection drag is cancelled, not finished.
  for (std::int16_t code = 0; code < std::int16_t(f().press_owner_.size()); ++code) {
    if (f().press_owner_[std::size_t(code)])
      changed |= on_mouse_button(PointerButton{code, 0}, false);
  }
  f().window_state_.held_buttons = 0;
  // Whatever the releases answered, no gesture outlives a cancel.
  changed |= f().pointer_.cancel(f().window_state_, *f().window_);
  changed |= f().terminal_handles_.cancel();
  changed |= cancel_dock_gesture();
  f().page_input_.cancel();
  changed |= f().read_only_selection_.finish();
  // A finger held still does not long-press after its contact was cancelled, nor does a
  // finger on the key bar press its key when it lifts.
  f().touch_.cancel();
  f().key_bar_.cancel_finger();
  changed |= f().press_feedback_.cancel();
  if (changed) f().redraw_requested_ = true;
  return changed;
}

// The wheel's road: the dialog and the menu, the focus list's rows and an overflowing tab strip
// take it first where it is over them; then the pane under the pointer takes the focus, a page
// or the zoom keys take it, and what is left goes to the active terminal (terminal_wheel.h).
bool AppCore::on_scroll(const WindowEvent::Wheel& event) {
  WindowEvent::Wheel wheel = event;
  if (!sane_wheel(wheel)) return false;
  // The dialog and the menu sit over every pane: none is focused under them.
  if (f().prompts_.shown() != nullptr || f().menu_.shown())
    return scroll_at_cursor(wheel).value_or(false);
  if (const auto taken = f().focus_list_.wheel(wheel, f().window_state_.last_cursor_x,
                                               f().window_state_.last_cursor_y)) {
    return *taken;
  }
  if (const auto taken = scroll_tab_strip(wheel)) return *taken;
  bool changed = false;
  if (const auto hit =
          terminal_pane_at(f().window_state_.last_cursor_x, f().window_state_.last_cursor_y);
      hit && f().window_state_.held_buttons == 0) {
    changed |= focus_session(hit->path, hit->index);
  }
  if (const auto taken = scroll_at_cursor(wheel)) return *taken || changed;
  if (wheel_zoom(wheel)) return true;
  if (f().terminal_wheel_.report(wheel)) return true;
  return f().terminal_wheel_.scroll_viewport(wheel) || changed;
}

bool AppCore::click_to_prompt_cursor(std::uint16_t row, std::uint16_t column) {
  Session& session = f().window_state_.active_session_mut();
  if (!is_terminal(session) || !session.transport) return false;
  terminal::Terminal& terminal = *session.terminal;
  const auto cursor = terminal.cursor_position();
  if (!cursor || !terminal.viewport_at_bottom() || !terminal.cursor_at_prompt()) return false;
  const std::uint32_t cursor_column = cursor->first.value;
  if (cursor->second.value != row || cursor_column == column) return false;
  const std::uint32_t lo = std::min<std::uint32_t>(column, cursor_column);
  const std::uint32_t hi = std::max<std::uint32_t>(column, cursor_column);
  // A wide character is one cursor step over two cells.
  const base::Row screen_row(viewport_top_row(terminal) + row);
  const auto spacer = [&](std::uint32_t at) {
    const auto info = terminal.cell_info_at(screen_row, base::Col(static_cast<std::uint16_t>(at)));
    return info && info->wide_spacer;
  };
  std::uint32_t steps = 0;
  for (std::uint32_t at = lo; at < hi; ++at) steps += spacer(at) ? 0 : 1;
  const bool left = column < cursor_column;
  // A click on a wide character's right half means the character.
  if (spacer(column)) steps = left ? steps + 1 : steps - 1;
  vt::KeyEvent key;
  key.key = left ? vt::Key::arrow_left : vt::Key::arrow_right;
  const std::optional<std::string> one = terminal.encode_key(key);
  if (!one || one->empty() || steps == 0) return false;
  std::string bytes;
  for (std::uint32_t i = 0; i < steps; ++i) bytes += *one;
  send_input_to_active(session::Bytes(bytes.begin(), bytes.end()));
  return true;
}

bool AppCore::begin_pointer_selection(double x, double y, bool bypass_program) {
  const auto cell = pane_cell_near(f().window_state_.active_session().pane_layout, x, y);
  if (!cell) return false;
  const PointerPress press =
      f().pointer_.press(f().window_state_, *cell, x, y, base::clock_elapsed(f().clock_),
                         *f().window_, bypass_program);
  if (press.started) f().redraw_requested_ = true;
  return press.changed;
}

// A pinch first focuses the pane under the fingers, as the wheel does, then zooms a browser
// pane's page or a terminal's text (font_zoom.h).
bool AppCore::pinch_zoom(const GestureRecord& gesture) {
  if (gesture.kind != GestureKind::Zoom || f().window_state_.dock_layout.empty()) return false;
  bool changed = false;
  if (gesture.phase == GesturePhase::Changed) {
    const PointPx at = f().input_tracker_.touch_centroid().value_or(
        PointPx{f().window_state_.last_cursor_x, f().window_state_.last_cursor_y});
    if (const auto hit = terminal_pane_at(at.x, at.y); hit && f().window_state_.held_buttons == 0) {
      changed = focus_session(hit->path, hit->index);
    }
  }
  const Session& session = f().window_state_.active_session();
  const std::optional<double> step =
      f().page_pinch_.step(gesture, pinch_threshold(f().window_state_.desktop_mode));
  if (session.kind == SessionKind::Browser) {
    if (!step) return changed;
    return browser_command(browser_command::ZoomBy{*step}) || changed;
  }
  return f().font_zoom_.pinch(gesture) || changed;
}

// The pointer over selectable text and text fields: a left press on the dialog's body or a
// page's text starts a selection, a press on a page's text field goes to the page input (its
// caret and click count), and moves with the button held extend either. Fingers go the touch
// road; their long press selects a word.
std::optional<bool> AppCore::text_selection_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.action == PointerAction::Cancelled) {
    if (f().page_input_.dragging_field() || f().read_only_selection_.dragging()) {
      finish_pointer_gesture(GestureEnd::Cancelled);
    }
    return std::nullopt;
  }
  if (f().menu_.shown() || !pointer.position) return std::nullopt;
  const double x = pointer.position->x;
  const double y = pointer.position->y;
  switch (pointer.action) {
    case PointerAction::Moved:
      if (f().page_input_.dragging_field()) {
        f().page_input_.drag_field(x);
        return true;
      }
      if (!f().read_only_selection_.dragging()) return std::nullopt;
      f().read_only_selection_.extend(x, y);
      return true;
    case PointerAction::Released:
      if (pointer.button.code != 0) return std::nullopt;
      if (!f().page_input_.dragging_field() && !f().read_only_selection_.dragging())
        return std::nullopt;
      return finish_pointer_gesture(GestureEnd::Released);
    case PointerAction::Pressed:
      break;
    case PointerAction::Entered:
    case PointerAction::Left:
    case PointerAction::Cancelled:
      return std::nullopt;
  }
  if (pointer.button.code != 0 || pointer.device == PointerDevice::Touch) return std::nullopt;
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  switch (f().read_only_selection_.target()) {
    case TextTarget::Dialog: {
      const PromptDialog& dialog = *f().prompts_.shown();
      if (!dialog.layout || dialog.layout->target_at(fx, fy, 0, dialog.strip_scroll.offset)) {
        return std::nullopt;
      }
      if (!f().read_only_selection_.point_at(TextTarget::Dialog, fx, fy, true)) return std::nullopt;
      return f().read_only_selection_.begin(x, y);
    }
    case TextTarget::Page: {
      if (f().focus_list_.is_open() || f().tab_rename_.is_open() || !focus_page_under(x, y))
        return std::nullopt;
      const std::optional<render::PageHit> hit = hit_test_current_page(fx, fy, 0);
      if (hit) {
        if (const auto* input = std::get_if<render::PageHit::TextInput>(&hit->value)) {
          return f().page_input_.click_field(static_cast<std::size_t>(input->field), x);
        }
        return std::nullopt;
      }
      if (!f().read_only_selection_.point_at(TextTarget::Page, fx, fy, true)) return std::nullopt;
      return f().read_only_selection_.begin(x, y);
    }
    case TextTarget::Card:
    case TextTarget::None:
      break;
  }
  return std::nullopt;
}

}  // namespace vexa::app
