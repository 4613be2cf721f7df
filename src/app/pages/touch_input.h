// TouchInput: fingers in touch mode, past the key bar. A tap acts on what it lands on, a drag
// scrolls, a finger held still presses long (a field's or the text's word, a tab to drag, a
// terminal's word), two fingers pan; a finger acting as the mouse goes the mouse's road with its
// pointer drawn. It owns the primary finger while it is down (TouchPan).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/input/input_tracker.h"
#include "app/input/touch_pan.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/window_event.h"
#include "app/pages/press_feedback.h"
#include "app/pages/press_target.h"
#include "app/pages/read_only_selection.h"
#include "app/pages/touch_key_bar.h"
#include "app/terminal_view/terminal_handles.h"
#include "base/clock.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

// What the fingers ask of the docks, the pages, the terminals' handles and the pointer road.
class TouchInputActions {
 public:
  // A tab moved from its menu follows the finger as it would the mouse.
  virtual bool tab_moving() const = 0;
  // The terminal pane and cell under a window point.
  virtual std::optional<PressTarget::TerminalCell> terminal_cell_at(double x, double y) const = 0;
  // What lies under a finger, the topmost layer first.
  virtual PressTarget finger_target(double x, double y) = 0;
  // A finger on the dialog, menu or page drags its list (none when nothing is armed).
  virtual void arm_drag_scroll(double x, double y) = 0;
  virtual std::optional<bool> drag_scroll_to(double x, double y) = 0;
  virtual bool drag_scrolling() const = 0;
  // A wheel turn at the last pointer position.
  virtual bool scroll(const WindowEvent::Wheel& wheel) = 0;
  // Ends the pointer gesture under way: a release applies it, a cancel drops every gesture.
  virtual bool finish_gesture(bool cancelled) = 0;
  virtual bool long_press_page_field(double x, double y) = 0;
  virtual bool press_tab(const DockPath& path, std::size_t index, float x, float y) = 0;
  virtual bool cancel_dock_gesture() = 0;
  virtual bool activate_chrome_button(render::ChromeButton kind, const DockPath& path,
                                      std::uint64_t index) = 0;
  virtual bool focus_list_open() const = 0;
  // One sample down the whole pointer road, as the window's own would go.
  virtual bool pointer_sample(const PointerSample& sample) = 0;

 protected:
  TouchInputActions() = default;
  TouchInputActions(const TouchInputActions&) = default;
  TouchInputActions& operator=(const TouchInputActions&) = default;
  ~TouchInputActions() = default;
};

class TouchInput {
 public:
  TouchInput(AppContext& context, TouchKeyBar& key_bar, PressFeedback& plates,
             ReadOnlySelection& selection, TerminalHandles& handles, TouchInputActions& actions)
      : context_(context),
        key_bar_(key_bar),
        plates_(plates),
        selection_(selection),
        handles_(handles),
        actions_(actions) {}

  // A finger's sample; none when it goes the mouse's road.
  std::optional<bool> pointer(const PointerSample::Pointer& pointer);
  // A finger's tap at the point: what it lands on acts.
  bool tap(double x, double y);
  // A finger held still: a word of the text, a page field's word, a tab to drag, or a word of
  // the terminal under it.
  bool service_long_press(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> long_press_deadline() const;
  bool two_finger_pan(const GestureRecord& gesture);
  // A cancelled contact: the finger held still does not long-press.
  void cancel() { pan_ = TouchPan{}; }

 private:
  // Within the selection a tap opens the selection's menu, elsewhere it lets the selection go;
  // none when the point is on no selection target.
  std::optional<bool> tap_selectable_text(const PressTarget& target, double x, double y);
  // A left press and release of the mouse at the point.
  bool synthesize_click(double x, double y);
  bool select_word_under_finger(double x, double y);

  AppContext& context_;
  TouchKeyBar& key_bar_;
  PressFeedback& plates_;
  ReadOnlySelection& selection_;
  TerminalHandles& handles_;
  TouchInputActions& actions_;
  TouchPan pan_;
};

}  // namespace vexa::app
