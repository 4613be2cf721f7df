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

class ScrollbarInput {
 public:
  static constexpr base::Duration kPageRepeat = base::Duration::from_millis(45);

  explicit ScrollbarInput(AppContext& context) : context_(context) {}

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
  std::optional<Gesture> gesture_;
};

}  // namespace vexa::app
