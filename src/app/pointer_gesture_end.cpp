// The one place a pointer gesture ends. A release applies what the gesture did (a tab lands, a
// divider keeps its last place, a selection is kept and copied, a dragged list flings); a
// cancel (a reset, a cancelled touch, the window losing the focus) drops every gesture with its
// traces, and a program that saw a press still gets its release.
#include "app/app.h"

namespace vexa::app {

bool App::finish_pointer_gesture(GestureEnd end) {
  if (end == GestureEnd::Released) {
    if (!std::holds_alternative<std::monostate>(dock_gesture())) {
      return dock_pointer_release(static_cast<float>(window_state_.last_cursor_x),
                                  static_cast<float>(window_state_.last_cursor_y), true);
    }
    if (page_input_.dragging_field()) {
      page_input_.end_field_drag();
      return true;
    }
    if (read_only_selection_.dragging()) {
      read_only_selection_.finish();
      return true;
    }
    if (terminal_handles_.finish()) return true;
    if (finish_drag_scrolls(GestureEnd::Released)) return true;
    if (scrollbar_.held()) {
      scrollbar_.release();
      return false;
    }
    const PointerRelease release = pointer_.release(window_state_, *window_);
    if (release.copy) {
      copy_terminal_selection();
      set_primary_from_selection();
    }
    return release.changed;
  }
  bool changed = finish_drag_scrolls(GestureEnd::Cancelled);
  scrollbar_.release();
  // A program that saw a press sees its release; a selection drag is cancelled, not finished.
  for (std::int16_t code = 0; code < std::int16_t(press_owner_.size()); ++code) {
    if (press_owner_[std::size_t(code)]) changed |= on_mouse_button(PointerButton{code, 0}, false);
  }
  held_buttons_ = 0;
  // Whatever the releases answered, no gesture outlives a cancel.
  changed |= pointer_.cancel(window_state_, *window_);
  changed |= terminal_handles_.cancel();
  changed |= cancel_dock_gesture();
  page_input_.cancel();
  changed |= read_only_selection_.finish();
  // A finger held still does not long-press after its contact was cancelled, nor does a
  // finger on the key bar press its key when it lifts.
  touch_.cancel();
  key_bar_.cancel_finger();
  changed |= press_feedback_.cancel();
  if (changed) redraw_requested_ = true;
  return changed;
}

}  // namespace vexa::app
