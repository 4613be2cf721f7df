// PointerSelection: a mouse selection being made in a terminal pane. A left press starts the
// engine's selection gesture (a repeated click selects a word, then a line), moves extend it,
// and the release ends it: a drag or a repeated click is copied, a plain click clears. Held past
// the pane's top or bottom, the drag scrolls the text in row by row. While a program tracks the
// mouse the pointer is its, and nothing is selected. Which pane a press hit, focusing it, the
// clipboard and the redraw are the App's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/model/window_handle.h"
#include "app/model/window_state.h"
#include "base/clock.h"

namespace vexa::app {

struct PointerPress {
  bool started = false;  // a drag began (the session was selectable)
  bool changed = false;  // the shown selection changed
};

struct PointerRelease {
  bool changed = false;  // the shown selection changed
  bool copy = false;     // the selection is to go to the clipboard
};

class PointerSelection {
 public:
  // While the drag is held past an edge, one row scrolls in per step.
  static constexpr base::Duration kAutoscrollStep = base::Duration::from_millis(16);

  // A left press at (x, y) in window pixels on a cell (row, column) of the active session's
  // pane; since_start is the clock's time since its start, which tells repeated clicks apart.
  // A drag starts in a selectable session and takes the pointer; bypass_program selects even
  // while the program tracks the mouse (Shift is held).
  PointerPress press(WindowState& state, std::pair<std::uint16_t, std::uint16_t> cell, double x,
                     double y, base::Duration since_start, WindowHandle& window,
                     bool bypass_program = false);
  // The pointer moved to the state's last cursor position; true when the selection changed.
  bool move(WindowState& state, base::Instant now);
  // The left button went up at the state's last cursor position; the pointer is let go.
  PointerRelease release(WindowState& state, WindowHandle& window);
  // Ends the drag without a copy and lets the pointer go; the selection stays as it is.
  // True when a drag was under way.
  bool cancel(WindowState& state, WindowHandle& window);
  // At or after the autoscroll deadline a row scrolls in; true when it did (the session's
  // dirty mask says what to redraw).
  bool autoscroll(WindowState& state, base::Instant now);

  bool dragging() const { return drag_.has_value(); }
  std::optional<base::Instant> autoscroll_deadline() const { return autoscroll_at_; }
  // The longest gap between the clicks of a double or triple click: the desktop's setting.
  void set_double_click_time(std::chrono::milliseconds time) { double_click_time_ = time; }

 private:
  struct Drag {
    SessionId session;
    bool press_selected = false;  // a repeated click selected a word or line at the press
    bool bypass_program = false;
  };
  // The active session while it is the one the drag started in and still selectable.
  Session* drag_session(WindowState& state) const;

  std::optional<Drag> drag_;
  std::optional<base::Instant> autoscroll_at_;
  bool captured_ = false;
  std::chrono::milliseconds double_click_time_{500};
};

}  // namespace vexa::app
