/*
 * Carries the calls of the fingers and of the key bar over to the one AppCore the hooks hold by
 * reference. Most methods are a single call that hands back the App's own answer, so focus,
 * scrolling, gestures and layout stay decided in the App and no state is kept here. The others
 * only convert on the way: a pane hit into a press target, a cancel flag into a gesture end,
 * window coordinates from double to float.
 */
#include "app/touch_hooks.h"

#include <variant>

namespace vexa::app {

bool AppCore::TouchHooks::tab_moving() const {
  return std::holds_alternative<TabMove>(app_.dock_gesture());
}

// The hit's path, session index and cell are repacked as the target a hit test would name; a point
// over no terminal pane gives none.
std::optional<PressTarget::TerminalCell> AppCore::TouchHooks::terminal_cell_at(double x,
                                                                               double y) const {
  const std::optional<PaneHit> hit = app_.terminal_pane_at(x, y);
  if (!hit) return std::nullopt;
  return PressTarget::TerminalCell{hit->path, hit->index, hit->cell};
}

PressTarget AppCore::TouchHooks::finger_target(double x, double y) {
  return app_.hit_test(static_cast<float>(x), static_cast<float>(y), true);
}

void AppCore::TouchHooks::arm_drag_scroll(double x, double y) { app_.arm_drag_scroll(x, y); }

std::optional<bool> AppCore::TouchHooks::drag_scroll_to(double x, double y) {
  return app_.drag_scroll_to(x, y);
}

bool AppCore::TouchHooks::drag_scrolling() const { return app_.drag_scrolls_.armed(); }

bool AppCore::TouchHooks::scroll(const WindowEvent::Wheel& wheel) { return app_.on_scroll(wheel); }

// True drops the gesture as cancelled, false ends it as a release, which applies it.
bool AppCore::TouchHooks::finish_gesture(bool cancelled) {
  return app_.finish_pointer_gesture(cancelled ? GestureEnd::Cancelled : GestureEnd::Released);
}

bool AppCore::TouchHooks::long_press_page_field(double x, double y) {
  return app_.long_press_page_field(x, y);
}

bool AppCore::TouchHooks::press_tab(const DockPath& path, std::size_t index, float x, float y) {
  return app_.press_tab(path, index, x, y);
}

bool AppCore::TouchHooks::cancel_dock_gesture() { return app_.cancel_dock_gesture(); }

bool AppCore::TouchHooks::activate_chrome_button(render::ChromeButton kind, const DockPath& path,
                                                 std::uint64_t index) {
  return app_.activate_chrome_button(kind, path, index);
}

bool AppCore::TouchHooks::focus_list_open() const { return app_.focus_list_.is_open(); }

bool AppCore::TouchHooks::pointer_sample(const PointerSample& sample) {
  return app_.on_pointer_sample(sample);
}

void AppCore::TouchHooks::send_bar_key(const KeyEvent& event) { app_.dispatch_key(event); }

void AppCore::TouchHooks::open_bar_find() { app_.find_bar_.open(); }

void AppCore::TouchHooks::paste_from_bar() { app_.paste_shortcut(); }

void AppCore::TouchHooks::content_area_changed() { app_.relayout(); }

bool AppCore::TouchHooks::window_active() const { return app_.window_active_; }

void AppCore::TouchHooks::begin_key_plate(double x, double y) { app_.press_feedback_.begin(x, y); }

void AppCore::TouchHooks::clear_key_plate() { app_.press_feedback_.clear(); }

void AppCore::TouchHooks::hold_key_plate() { app_.press_feedback_.hold(); }

}  // namespace vexa::app
