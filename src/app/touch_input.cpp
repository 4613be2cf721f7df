// Fingers in touch mode, past the key bar: a tap acts on what it lands on, a drag scrolls, a
// finger held still presses long, two fingers pan and pinch; a finger acting as the mouse goes
// the mouse's road with its pointer drawn.
#include <cmath>
#include <utility>

#include "app/app.h"
#include "app/input/touch_pan.h"
#include "app/model/pane_selection.h"

namespace vexa::app {

void App::send_bar_key(const KeyEvent& event) { dispatch_key(event); }

void App::open_bar_find() { find_bar_.open(); }

void App::paste_from_bar() { paste_shortcut(); }

void App::content_area_changed() { relayout(); }

bool App::window_active() const { return window_active_; }

void App::begin_key_plate(double x, double y) { press_feedback_.begin(x, y); }

void App::clear_key_plate() { press_feedback_.clear(); }

void App::hold_key_plate() { press_feedback_.hold(); }

// Sorts one finger sample: none sends it on down the mouse's road, a value means it was dealt with
// here and tells whether anything changed. The contact lives in touch_pan_ from press to release.
// A press arms the list drag and the long press, the first move past the slop makes it a scroll,
// and a release after neither is a tap.
std::optional<bool> App::touch_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.device != PointerDevice::Touch) return std::nullopt;
  // A tab moved from its menu follows the finger as it would the mouse.
  if (std::holds_alternative<TabMove>(dock_gesture())) return std::nullopt;
  // As the mouse, the primary finger goes the mouse's road and draws its pointer; other
  // fingers do nothing.
  if (key_bar_.finger_mouse()) {
    // Answered with false rather than none, which keeps the other fingers off the mouse's road as
    // well.
    if (!pointer.primary) return false;
    // Stays empty when the sample has no position or lies over no terminal pane; the key bar is
    // told of the sample all the same.
    std::optional<SessionId> landed;
    if (pointer.position) {
      if (const auto hit = terminal_pane_at(pointer.position->x, pointer.position->y)) {
        landed = leaf_at_path(window_state_.dock_root, hit->path)->sessions[hit->index].id;
      }
    }
    key_bar_.follow_finger(pointer, landed);
    return std::nullopt;
  }
  TouchPan& pan = touch_pan_;
  // A long press gave this finger to a tab drag. Its release must reach the mouse's road too, or
  // the tab would stay held, so the pan is reset first and none is still returned.
  if (pan.down && pan.handed_on && pan.id == pointer.pointer_id) {
    if (pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled) {
      pan = TouchPan{};
    }
    return std::nullopt;
  }
  switch (pointer.action) {
    case PointerAction::Pressed:
      if (!pointer.primary || !pointer.position) return false;
      // A fresh value drops the flags of the contact before; a leftover consumed would swallow
      // this finger's tap.
      pan = TouchPan{};
      pan.id = pointer.pointer_id;
      pan.start = pan.last = *pointer.position;
      pan.down = true;
      // Handles come before all else under the finger. Leaving here with consumed set, and before
      // the long press is armed, means the grab ends neither in a tap nor in a long press.
      if (read_only_selection_.grab_handle(pan.start.x, pan.start.y) ||
          grab_terminal_selection_handle(pan.start.x, pan.start.y)) {
        pan.consumed = true;
        return true;
      }
      pan.long_press_at = base::clock_now(clock_) + kLongPressDelay;
      arm_drag_scroll(pan.start.x, pan.start.y);
      return press_feedback_.begin(pan.start.x, pan.start.y);
    case PointerAction::Moved: {
      if (!pan.down || pan.id != pointer.pointer_id || !pointer.position) return false;
      if (read_only_selection_.dragging_handle()) {
        return read_only_selection_.extend(pointer.position->x, pointer.position->y);
      }
      if (terminal_handle_drag_) {
        return drag_terminal_selection_handle(pointer.position->x, pointer.position->y);
      }
      // A list armed at the press has first claim on the move. Only true makes the pan a drag;
      // after false the long press can still come.
      if (const auto dragged = drag_scroll_to(pointer.position->x, pointer.position->y)) {
        if (*dragged) {
          pan.dragging = true;
          pan.long_press_at.reset();
          press_feedback_.clear();
        }
        return *dragged;
      }
      // Measured from the last move that scrolled. Since last stays at the press point inside the
      // slop, the first scroll makes up for the distance held back: pressed at y 100 and past the
      // slop at 130, dy is 30, and a move on to 134 gives 4.
      const double dy = pointer.position->y - pan.last.y;
      // The slop counts only until the first drag. A finger that has scrolled and comes back to
      // its start goes on scrolling and does not turn into a tap.
      if (!pan.dragging && std::abs(pointer.position->y - pan.start.y) < kTouchSlop &&
          std::abs(pointer.position->x - pan.start.x) < kTouchSlop) {
        return press_feedback_.follow(pointer.position->x, pointer.position->y);
      }
      pan.dragging = true;
      pan.long_press_at.reset();
      press_feedback_.clear();
      pan.last = *pointer.position;
      // The cursor is put at the press point, not under the finger, so a scroll that wanders over
      // a neighbouring pane is still placed where it began.
      window_state_.last_cursor_x = pan.start.x;
      window_state_.last_cursor_y = pan.start.y;
      return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, static_cast<float>(dy), 1});
    }
    case PointerAction::Released: {
      if (!pan.down || pan.id != pointer.pointer_id) return false;
      // The pan is emptied before anything acts on the release, so the calls below find no finger
      // down; the copy keeps what they need to know.
      const TouchPan ended = std::exchange(pan, TouchPan{});
      if (ended.consumed || ended.dragging) press_feedback_.clear();
      const bool handle = (read_only_selection_.dragging_handle()) ||
                          terminal_handle_drag_ || drag_scrolls_.gesture;
      // When ending the gesture changes nothing, the release goes on: a list is armed by a mere
      // press, and a tap on it still has to reach touch_tap.
      if (handle && finish_pointer_gesture(GestureEnd::Released)) return true;
      if (ended.consumed) return false;
      if (ended.dragging) {
        return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, 0.0f,
                                            static_cast<std::uint8_t>(GesturePhase::Ended)});
      }
      if (const auto deferred = press_feedback_.defer_tap(ended.start.x, ended.start.y)) {
        return *deferred;
      }
      // The tap lands where the finger came down, so drift within the slop cannot move it onto a
      // neighbour.
      return touch_tap(ended.start.x, ended.start.y);
    }
    case PointerAction::Cancelled:
      return finish_pointer_gesture(GestureEnd::Cancelled);
    case PointerAction::Entered:
    case PointerAction::Left:
      return false;
  }
  return false;
}

// Acts once the deadline of a finger held still is reached. A page's field is asked first, then
// selectable text, then a tab, then a terminal's word; the first that takes the press ends the
// search.
bool App::service_touch_long_press(base::Instant now) {
  TouchPan& pan = touch_pan_;
  if (!pan.down || pan.dragging || !pan.long_press_at || now < *pan.long_press_at) return false;
  // Without the reset the long press would fire again at every call. With consumed set, the
  // release is no tap, even when nothing below takes the press.
  pan.long_press_at.reset();
  pan.consumed = true;
  press_feedback_.clear();
  const double x = pan.start.x;
  const double y = pan.start.y;
  if (long_press_page_field(x, y)) return true;
  const PressTarget target = hit_test(static_cast<float>(x), static_cast<float>(y), true);
  // A status card's text is selected as a page's is, once it is the text being selected.
  if (const auto* card = target.get<PressTarget::StatusCard>(); card != nullptr && !card->button) {
    read_only_selection_.bind_status_card(card->session);
  }
  if (read_only_selection_.long_press(x, y)) return true;
  if (const auto* chrome = target.get<PressTarget::Chrome>()) {
    if (chrome->hit.kind != render::ChromeButton::Tab) return false;
    window_state_.last_cursor_x = x;
    window_state_.last_cursor_y = y;
    // If the tab takes the press, the finger's later samples go the mouse's road and drag it; if
    // not, they stay with the touch code.
    pan.handed_on =
        press_tab(chrome->path, chrome->hit.index, static_cast<float>(x), static_cast<float>(y));
    return pan.handed_on;
  }
  return target.is<PressTarget::TerminalCell>() && select_word_under_finger(x, y);
}

// When to call service_touch_long_press next; none with no finger down, during a drag, or once the
// press has fired.
std::optional<base::Instant> App::touch_long_press_deadline() const {
  const TouchPan& pan = touch_pan_;
  return pan.down && !pan.dragging ? pan.long_press_at : std::nullopt;
}

bool App::select_word_under_finger(double x, double y) {
  const std::optional<PaneHit> hit = terminal_pane_at(x, y);
  if (!hit) return false;
  // The session below is fetched as the active one, so the focus must move first, or the word
  // would be sought in the pane focused before.
  focus_session(hit->path, hit->index);
  Session& session = window_state_.active_session_mut();
  if (!is_terminal(session)) return false;
  terminal::Terminal& terminal = *session.terminal;
  // The hit counts rows from the top of the view, the terminal from its own first row: with the
  // view's top at row 120 and the finger on row 5, the word is sought in row 125.
  const auto word = terminal.select_word_at(base::Row(viewport_top_row(terminal) + hit->cell.first),
                                            base::Col(hit->cell.second));
  if (!word) return false;
  const bool changed =
      set_terminal_selection(selection_target(session), SelectionEnds{word->start, word->end});
  if (changed) mark_redraw();
  return changed;
}

// The order decides who gets the tap: selectable text, then the layers that take a click, then the
// chrome, then the panes. A tap on a scrollbar only focuses its pane.
bool App::touch_tap(double x, double y) {
  using T = PressTarget;
  const PressTarget target = hit_test(static_cast<float>(x), static_cast<float>(y), true);
  if (const auto tapped = tap_selectable_text(target, x, y)) return *tapped;
  const auto* card = target.get<T::StatusCard>();
  // The menu, the dialog, the focus list, the toasts, the pages and the status card's buttons
  // take a tap as a click of their own.
  if (focus_list_.is_open() || target.is<T::MenuItem>() || target.is<T::OutsideMenu>() ||
      target.is<T::DialogElement>() || target.is<T::OutsideDialog>() ||
      target.is<T::PageElement>() || target.is<T::OutsidePage>() ||
      target.is<T::UnfocusedPagePane>() || target.is<T::ToastButton>() ||
      (card != nullptr && card->button)) {
    return synthesize_click(x, y);
  }
  if (const auto* chrome = target.get<T::Chrome>()) {
    if (chrome->hit.kind == render::ChromeButton::Tab) {
      const bool pressed =
          press_tab(chrome->path, chrome->hit.index, static_cast<float>(x), static_cast<float>(y));
      // A tap is a press and its release at once: no drag follows.
      return cancel_dock_gesture() || pressed;
    }
    return activate_chrome_button(chrome->hit.kind, chrome->path, chrome->hit.index);
  }
  if (const auto* cell = target.get<T::TerminalCell>())
    return focus_session(cell->path, cell->index);
  if (const auto* thumb = target.get<T::ScrollbarThumb>()) {
    return focus_session(thumb->path, thumb->index);
  }
  if (const auto* track = target.get<T::ScrollbarTrack>()) {
    return focus_session(track->path, track->index);
  }
  return false;
}

// Bare text alone counts: a status card off its button, or a dialog or page where no element was
// hit.
std::optional<bool> App::tap_selectable_text(const PressTarget& target, double x, double y) {
  using T = PressTarget;
  const auto* card = target.get<T::StatusCard>();
  const auto* dialog = target.get<T::DialogElement>();
  const auto* page = target.get<T::PageElement>();
  if (!(card != nullptr && !card->button) && !(dialog != nullptr && !dialog->element) &&
      !(page != nullptr && !page->element)) {
    return std::nullopt;
  }
  // Binding comes before the point tests, since they ask about the text bound at that moment. Its
  // result joins the card's answers, as the binding alone may call for a redraw.
  const bool focused = card != nullptr && read_only_selection_.bind_status_card(card->session);
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // On the text itself: a tap beside the rows is not one on the selection's clamped end.
  if (read_only_selection_.point_at(read_only_selection_.target(), fx, fy, true) && read_only_selection_.point_in_selection(fx, fy)) {
    if (const auto bounds = read_only_selection_.bounds(std::nullopt)) {
      return read_only_selection_.open_menu(*bounds) || focused;
    }
  }
  // A dialog's and a page's text take the tap as their own click, which lets it go.
  if (card == nullptr) return std::nullopt;
  // clear() stands first so that a true focused cannot skip it.
  return read_only_selection_.clear() || focused;
}

bool App::synthesize_click(double x, double y) {
  PointerSample::Pointer pointer;
  pointer.position = PointPx{x, y};
  pointer.button = PointerButton{0, 0};
  pointer.action = PointerAction::Pressed;
  // The flag's earlier value is put back afterwards, so a click made within another does not end
  // the outer one's mark.
  const bool outer = press_feedback_.synthesizing();
  press_feedback_.set_synthesizing(true);
  bool changed = on_pointer_sample({pointer});
  pointer.action = PointerAction::Released;
  // With || a press that changed something would skip the release and leave the button down; |=
  // sends it in either case.
  changed |= on_pointer_sample({pointer});
  press_feedback_.set_synthesizing(outer);
  // The click stood for a finger: the input stays in touch mode.
  window_state_.touch_mode = true;
  return changed;
}

// A cancelled pan closes the scroll just as an ended one does, with a step of zero. Other phases
// scroll nothing, but they too call off the long press.
bool App::two_finger_pan(const GestureRecord& gesture) {
  if (gesture.kind != GestureKind::Pan) return false;
  // Two fingers pan: the first one is not held still.
  touch_pan_.long_press_at.reset();
  if (gesture.phase == GesturePhase::Changed) {
    return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, gesture.dx, gesture.dy, 1});
  }
  if (gesture.phase == GesturePhase::Ended || gesture.phase == GesturePhase::Cancelled) {
    return on_scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, 0.0f,
                                        static_cast<std::uint8_t>(GesturePhase::Ended)});
  }
  return false;
}

// Zooms the session under the fingers: a browser page by the step's ratio, a terminal through its
// font size. The result also covers a change of focus, so a pinch that only moved the focus still
// reports a change.
bool App::pinch_zoom(const GestureRecord& gesture) {
  if (gesture.kind != GestureKind::Zoom || window_state_.dock_layout.empty()) return false;
  bool changed = false;
  if (gesture.phase == GesturePhase::Changed) {
    const PointPx at = input_tracker_.touch_centroid().value_or(
        PointPx{window_state_.last_cursor_x, window_state_.last_cursor_y});
    // With a mouse button held the focus stays put, and the zoom goes to the session already
    // active.
    if (const auto hit = terminal_pane_at(at.x, at.y); hit && held_buttons_ == 0) {
      changed = focus_session(hit->path, hit->index);
    }
  }
  const Session& session = window_state_.active_session();
  if (session.kind == SessionKind::Browser) {
    // The page's zoom level moves by the step's ratio less one.
    if (gesture.phase != GesturePhase::Changed || !std::isfinite(gesture.zoom)) return changed;
    return browser_command(browser_command::ZoomBy{gesture.zoom}) || changed;
  }
  if (!is_terminal(session)) return changed;
  const std::optional<float> target = pinch_zoom_.feed(gesture, session.font_size);
  if (!target) return changed;
  const float size = clamp_session_font_size(session, *target);
  // Copied before the size is set, as session refers to the very session being changed.
  const float before = session.font_size;
  set_session_font_size(size);
  // A step too small to change the size waits for the next; one past a limit is spent.
  if (window_state_.active_session().font_size != before || size != *target) pinch_zoom_.settle();
  return true;
}

}  // namespace vexa::app
