// The App's side of the touch road: the calls the fingers (TouchInputActions) and the key bar
// (TouchKeyBarActions) make, on the App's docks, pages, terminals and pointer road.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

// One object stands behind both interfaces, so the fingers and the key bar act on the same App. As
// a class nested in AppCore it may reach the App's private members, which saves the App from
// making them public.
class AppCore::TouchHooks final : public TouchInputActions, public TouchKeyBarActions {
 public:
  // The App is borrowed, not owned, and must outlive the hooks.
  explicit TouchHooks(AppCore& app) : app_(app) {}

  bool tab_moving() const override;
  std::optional<PressTarget::TerminalCell> terminal_cell_at(double x, double y) const override;
  PressTarget finger_target(double x, double y) override;
  void arm_drag_scroll(double x, double y) override;
  // None: no list takes the move, and the finger may scroll by wheel. False: a list took it, but
  // it is no drag yet. True: the finger is dragging.
  std::optional<bool> drag_scroll_to(double x, double y) override;
  bool drag_scrolling() const override;
  bool scroll(const WindowEvent::Wheel& wheel) override;
  bool finish_gesture(bool cancelled) override;
  bool long_press_page_field(double x, double y) override;
  bool press_tab(const DockPath& path, std::size_t index, float x, float y) override;
  bool cancel_dock_gesture() override;
  bool activate_chrome_button(render::ChromeButton kind, const DockPath& path,
                              std::uint64_t index) override;
  bool focus_list_open() const override;
  bool pointer_sample(const PointerSample& sample) override;

  void send_bar_key(const KeyEvent& event) override;
  void open_bar_find() override;
  void paste_from_bar() override;
  void content_area_changed() override;
  bool window_active() const override;
  void begin_key_plate(double x, double y) override;
  void clear_key_plate() override;
  void hold_key_plate() override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
