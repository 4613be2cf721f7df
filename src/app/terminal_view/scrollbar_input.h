// ScrollbarInput: a terminal pane's scrollbar under the mouse. A press on the thumb drags it, a
// press on the track beside it pages toward the press and repeats every 45 ms while the button
// is held. It owns the gesture under way.
#pragma once

#include <cstddef>
#include <optional>

#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "base/clock.h"

namespace vexa::app {

// What the scrollbar asks of the App.
class ScrollbarInputActions {
 public:
  // The next frame shows a change; the pointer road's answer requests it.
  virtual void note_redraw() = 0;

 protected:
  ScrollbarInputActions() = default;
  ScrollbarInputActions(const ScrollbarInputActions&) = default;
  ScrollbarInputActions& operator=(const ScrollbarInputActions&) = default;
  ~ScrollbarInputActions() = default;
};

class ScrollbarInput {
 public:
  static constexpr base::Duration kPageRepeat = base::Duration::from_millis(45);

  ScrollbarInput(AppContext& context, ScrollbarInputActions& actions)
      : context_(context), actions_(actions) {}

  // A left press on a pane's scrollbar focuses the pane; false when it missed every scrollbar.
  bool press(double x, double y);
  [[nodiscard]] bool held() const { return gesture_.has_value(); }
  // The held thumb follows the pointer; true when the terminal scrolled.
  bool drag(double y);
  // The held track pages again when due.
  bool repeat(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> deadline() const;
  void release() { gesture_.reset(); }

 private:
  // Pages the gesture's terminal toward the pointer; true when it scrolled.
  bool page_toward_pointer(double y);

  // The thumb's grab offset while dragging, else the track's next page step.
  struct Gesture {
    SessionId session;
    std::optional<double> grab;
    base::Instant next_page;
  };

  AppContext& context_;
  ScrollbarInputActions& actions_;
  std::optional<Gesture> gesture_;
};

}  // namespace vexa::app
