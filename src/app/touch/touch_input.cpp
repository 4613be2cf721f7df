/*
 * Sorts a finger's press, moves and release into a handle drag, a scroll, a long press or a tap.
 * The press fills pan_ and, unless a handle takes it, sets the long-press deadline; moving past
 * the slop clears that deadline and turns the touch into a scroll. The consumed, dragging and
 * handed_on marks in pan_ tell later samples who owns the finger, and a release becomes a tap only
 * if nothing claimed it. service_long_press has to be called once long_press_deadline has passed,
 * since no pointer sample fires it.
 */
#include "app/touch/touch_input.h"
#include "app/model/app_command.h"

#include <cmath>
#include <utility>
#include <variant>

#include "app/dock/dock_chrome.h"
#include "app/model/dock_layout.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/dock/dock_tab_drag.h"
#include "app/pages/drag_scrolls.h"
#include "app/pages/focus_list.h"
#include "app/pages/page_input.h"

namespace vexa::app {

std::optional<PressTarget::TerminalCell> TouchInput::terminal_cell_at(double x, double y) const {
  const WindowState& state = context_.window_state();
  const std::optional<PaneHit> hit = pane_hit_at(state.dock_layout, state.dock_root, x, y);
  if (!hit) return std::nullopt;
  return PressTarget::TerminalCell{hit->path, hit->index, hit->cell};
}

bool TouchInput::scroll(const WindowEvent::Wheel& wheel) {
  return commands_.send(AppCommand::Scroll{wheel});
}

bool TouchInput::finish_gesture(bool cancelled) {
  return commands_.send(AppCommand::FinishGesture{cancelled});
}

// An empty result leaves the sample to the caller's other handling; a value means it was dealt
// with here.
std::optional<bool> TouchInput::pointer(const PointerSample::Pointer& pointer) {
  if (pointer.device != PointerDevice::Touch) return std::nullopt;
  // A tab moved from its menu follows the finger as it would the mouse.
  if (std::holds_alternative<TabMove>(peers_.tab_drag.gesture())) return std::nullopt;
  // As the mouse, the primary finger goes the mouse's road and draws its pointer; other
  // fingers do nothing.
  if (key_bar_.finger_mouse()) {
    if (!pointer.primary) return false;
    std::optional<SessionId> landed;
    if (pointer.position) {
      if (const auto hit = terminal_cell_at(pointer.position->x, pointer.position->y)) {
        landed =
            leaf_at_path(context_.window_state().dock_root, hit->path)->sessions[hit->index].id;
      }
    }
    key_bar_.follow_finger(pointer, landed);
    return std::nullopt;
  }
  TouchPan& pan = pan_;
  // A long press has given this finger to the tab drag, so its samples pass through. The pan is
  // reset on the last one, or the next touch could be taken for the same finger.
  if (pan.down && pan.handed_on && pan.id == pointer.pointer_id) {
    if (pointer.action == PointerAction::Released || pointer.action == PointerAction::Cancelled) {
      pan = TouchPan{};
    }
    return std::nullopt;
  }
  switch (pointer.action) {
    case PointerAction::Pressed:
      // A second finger is turned away before the reset, so it cannot wipe the first one's pan.
      if (!pointer.primary || !pointer.position) return false;
      pan = TouchPan{};
      pan.id = pointer.pointer_id;
      pan.start = pan.last = *pointer.position;
      pan.down = true;
      // Handles come first: a finger on one sets no long-press deadline, arms no scroll, and its
      // release is no tap.
      if (selection_.grab_handle(pan.start.x, pan.start.y) ||
          handles_.grab(pan.start.x, pan.start.y)) {
        pan.consumed = true;
        return true;
      }
      pan.long_press_at = base::clock_now(context_.clock()) + kLongPressDelay;
      peers_.drag_scrolls.arm(pan.start.x, pan.start.y);
      return plates_.begin(pan.start.x, pan.start.y);
    case PointerAction::Moved: {
      if (!pan.down || pan.id != pointer.pointer_id || !pointer.position) return false;
      if (selection_.dragging_handle()) {
        return selection_.extend(pointer.position->x, pointer.position->y);
      }
      if (handles_.dragging()) {
        return handles_.drag(pointer.position->x, pointer.position->y);
      }
      // An empty answer lets the move go on to the ordinary pan. False ends the move here without
      // marking a drag, so the long press stays pending.
      if (const auto dragged =
              peers_.drag_scrolls.drag_to(pointer.position->x, pointer.position->y)) {
        if (*dragged) {
          pan.dragging = true;
          pan.long_press_at.reset();
          plates_.clear();
        }
        return *dragged;
      }
      // Measured from the last scrolled position, which stays at the start while the finger is
      // within the slop. From 300, a move to 304 inside the slop and then one to 320 beyond it
      // scrolls by 20, so no distance is lost.
      const double dy = pointer.position->y - pan.last.y;
      // Each axis is checked by itself, and only until the drag begins: a finger that comes back
      // to its start keeps scrolling.
      if (!pan.dragging && std::abs(pointer.position->y - pan.start.y) < kTouchSlop &&
          std::abs(pointer.position->x - pan.start.x) < kTouchSlop) {
        return plates_.follow(pointer.position->x, pointer.position->y);
      }
      pan.dragging = true;
      pan.long_press_at.reset();
      plates_.clear();
      pan.last = *pointer.position;
      WindowState& state = context_.window_state();
      // The cursor is held where the finger landed rather than following it, so a scroll that
      // looks it up stays with the place first touched.
      state.last_cursor_x = pan.start.x;
      state.last_cursor_y = pan.start.y;
      return scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, static_cast<float>(dy), 1});
    }
    case PointerAction::Released: {
      if (!pan.down || pan.id != pointer.pointer_id) return false;
      // The pan is emptied before anything below runs, so a handler called from here finds no
      // finger down; the copy tells how the touch went.
      const TouchPan ended = std::exchange(pan, TouchPan{});
      if (ended.consumed || ended.dragging) plates_.clear();
      const bool handle =
          selection_.dragging_handle() || handles_.dragging() || peers_.drag_scrolls.armed();
      // A scroll that was armed but never moved must be finished too. If finishing changes
      // nothing, the release goes on and may still be a tap.
      if (handle && finish_gesture(false)) return true;
      if (ended.consumed) return false;
      if (ended.dragging) {
        // A step of zero distance that carries only the end of the gesture.
        return scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, 0.0f,
                                         static_cast<std::uint8_t>(GesturePhase::Ended)});
      }
      if (const auto deferred = plates_.defer_tap(ended.start.x, ended.start.y)) {
        return *deferred;
      }
      // The tap counts where the finger landed, not where it drifted within the slop.
      return tap(ended.start.x, ended.start.y);
    }
    case PointerAction::Cancelled:
      return finish_gesture(true);
    case PointerAction::Entered:
    case PointerAction::Left:
      return false;
  }
  return false;
}

// Offers the held finger to a page's text field, then to selectable text, then to a tab, and last
// to the word in a terminal. The touch is marked consumed before any of them is asked, so even if
// none takes it the release is not a tap.
bool TouchInput::service_long_press(base::Instant now) {
  TouchPan& pan = pan_;
  if (!pan.down || pan.dragging || !pan.long_press_at || now < *pan.long_press_at) return false;
  // Cleared so that one hold fires only once.
  pan.long_press_at.reset();
  pan.consumed = true;
  plates_.clear();
  const double x = pan.start.x;
  const double y = pan.start.y;
  if (selection_.target() == TextTarget::Page && peers_.page_input.long_press_field(x, y)) {
    return true;
  }
  const PressTarget target =
      peers_.targets.at(static_cast<float>(x), static_cast<float>(y), true);
  // A status card's text is selected as a page's is, once it is the text being selected.
  if (const auto* card = target.get<PressTarget::StatusCard>(); card != nullptr && !card->button) {
    selection_.bind_status_card(card->session);
  }
  if (selection_.long_press(x, y)) return true;
  if (const auto* chrome = target.get<PressTarget::Chrome>()) {
    if (chrome->hit.kind != render::ChromeButton::Tab) return false;
    WindowState& state = context_.window_state();
    state.last_cursor_x = x;
    state.last_cursor_y = y;
    // Only if the tab accepts the press do the finger's later samples pass through pointer();
    // otherwise the rest of this touch does nothing.
    pan.handed_on = peers_.tab_drag.press_tab(chrome->path, chrome->hit.index,
                                              static_cast<float>(x), static_cast<float>(y));
    return pan.handed_on;
  }
  return target.is<PressTarget::TerminalCell>() && select_word_under_finger(x, y);
}

// None once the finger is up, is dragging or has had its long press, so there is no needless
// wake-up.
std::optional<base::Instant> TouchInput::long_press_deadline() const {
  return pan_.down && !pan_.dragging ? pan_.long_press_at : std::nullopt;
}

// Focusing comes first because the active session read next must be the one under the finger.
bool TouchInput::select_word_under_finger(double x, double y) {
  const std::optional<PressTarget::TerminalCell> hit = terminal_cell_at(x, y);
  if (!hit) return false;
  context_.focus_session(hit->path, hit->index);
  Session& session = context_.active_session();
  if (!is_terminal(session)) return false;
  terminal::Terminal& terminal = *session.terminal;
  // The hit row counts from the top of the view, while the selection wants the terminal's own row:
  // with the view starting at row 1200, hit row 5 is row 1205.
  const auto word = terminal.select_word_at(base::Row(viewport_top_row(terminal) + hit->cell.first),
                                            base::Col(hit->cell.second));
  if (!word) return false;
  const bool changed =
      set_terminal_selection(selection_target(session), SelectionEnds{word->start, word->end});
  // Selecting the same word again changes nothing and asks for no redraw.
  if (changed) context_.redraw(Redraw::now());
  return changed;
}

// Selectable text is tried first, then whatever takes a real click, then the window's own buttons.
// A tap on a terminal or its scrollbar only moves the focus there.
bool TouchInput::tap(double x, double y) {
  using T = PressTarget;
  const PressTarget target =
      peers_.targets.at(static_cast<float>(x), static_cast<float>(y), true);
  if (const auto tapped = tap_selectable_text(target, x, y)) return *tapped;
  const auto* card = target.get<T::StatusCard>();
  // The menu, the dialog, the focus list, the toasts, the pages and the status card's buttons
  // take a tap as a click of their own.
  if (peers_.focus_list.is_open() || target.is<T::MenuItem>() || target.is<T::OutsideMenu>() ||
      target.is<T::DialogElement>() || target.is<T::OutsideDialog>() ||
      target.is<T::PageElement>() || target.is<T::OutsidePage>() ||
      target.is<T::UnfocusedPagePane>() || target.is<T::ToastButton>() ||
      (card != nullptr && card->button)) {
    return synthesize_click(x, y);
  }
  if (const auto* chrome = target.get<T::Chrome>()) {
    if (chrome->hit.kind == render::ChromeButton::Tab) {
      // The press result is kept aside so that cancel() runs in every case; with the two the other
      // way round, a successful press would skip it and leave the drag open.
      const bool pressed = peers_.tab_drag.press_tab(chrome->path, chrome->hit.index,
                                                     static_cast<float>(x), static_cast<float>(y));
      // A tap is a press and its release at once: no drag follows.
      return peers_.tab_drag.cancel() || pressed;
    }
    return peers_.dock_chrome.activate(chrome->hit.kind, chrome->path, chrome->hit.index);
  }
  if (const auto* cell = target.get<T::TerminalCell>()) {
    return context_.focus_session(cell->path, cell->index);
  }
  if (const auto* thumb = target.get<T::ScrollbarThumb>()) {
    return context_.focus_session(thumb->path, thumb->index);
  }
  if (const auto* track = target.get<T::ScrollbarTrack>()) {
    return context_.focus_session(track->path, track->index);
  }
  return false;
}

// Answers only for a card away from its buttons, or a dialog or page where no element was hit. A
// tap on the selection opens its menu; elsewhere on a card it clears the selection.
std::optional<bool> TouchInput::tap_selectable_text(const PressTarget& target, double x, double y) {
  using T = PressTarget;
  const auto* card = target.get<T::StatusCard>();
  const auto* dialog = target.get<T::DialogElement>();
  const auto* page = target.get<T::PageElement>();
  if (!(card != nullptr && !card->button) && !(dialog != nullptr && !dialog->element) &&
      !(page != nullptr && !page->element)) {
    return std::nullopt;
  }
  // Binding must come before the hit test below, which asks for the current target. Its result is
  // kept because a change of focus counts even if the selection stays as it was.
  const bool focused = card != nullptr && selection_.bind_status_card(card->session);
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // On the text itself: a tap beside the rows is not one on the selection's clamped end.
  if (selection_.point_at(selection_.target(), fx, fy, true) &&
      selection_.point_in_selection(fx, fy)) {
    if (const auto bounds = selection_.bounds(std::nullopt)) {
      return selection_.open_menu(*bounds) || focused;
    }
  }
  // A dialog's and a page's text take the tap as their own click, which lets it go.
  if (card == nullptr) return std::nullopt;
  return selection_.clear() || focused;
}

bool TouchInput::synthesize_click(double x, double y) {
  // The old value is put back rather than false, so a click made within another does not end the
  // outer one's mark early.
  const bool outer = plates_.synthesizing();
  plates_.set_synthesizing(true);
  const bool changed = commands_.send(AppCommand::Click{x, y});
  plates_.set_synthesizing(outer);
  // The click stood for a finger: the input stays in touch mode.
  context_.window_state().touch_mode = true;
  return changed;
}

// Unlike the one-finger pan, this passes on both axes. A cancelled pan closes the scroll just as
// an ended one does, and the other phases send nothing.
bool TouchInput::two_finger_pan(const GestureRecord& gesture) {
  if (gesture.kind != GestureKind::Pan) return false;
  // Two fingers pan: the first one is not held still.
  pan_.long_press_at.reset();
  if (gesture.phase == GesturePhase::Changed) {
    return scroll(WindowEvent::Wheel{WheelUnit::Pixels, gesture.dx, gesture.dy, 1});
  }
  if (gesture.phase == GesturePhase::Ended || gesture.phase == GesturePhase::Cancelled) {
    return scroll(WindowEvent::Wheel{WheelUnit::Pixels, 0.0f, 0.0f,
                                     static_cast<std::uint8_t>(GesturePhase::Ended)});
  }
  return false;
}

}  // namespace vexa::app
