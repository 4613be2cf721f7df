// PressFeedback: what a press shows before it is known to be a tap. A tinted plate over the
// pressed element: for a finger at once on most targets, 100 ms after the press on those a
// press often only starts a scroll over (list rows, the focus list's items, menu items, dialog
// and page buttons, the key bar's keys, a phone's tabs), so that a scroll does not flash them.
// A moving finger that leaves its target or starts a drag takes the plate away. A tap on a
// list row, a focus list item or a menu item shows the plate at its release and acts 100 ms
// later, or at the next pointer sample when that comes first; a quicker tap on another target
// shows its late plate for 100 ms after it acted. A mouse press on a row, a menu item or a
// button shows the plate at once until its release.
#pragma once

#include <cstdint>
#include <optional>

#include "app/press_target.h"
#include "app/window_event.h"
#include "base/clock.h"

namespace vexa::app {

// The plate's overlay slot: over the menus and dialogs, beside the drag ghost.
inline constexpr std::uint8_t kPressHighlightLayer = 10;
inline constexpr std::uint64_t kPressHighlightSlot = 1;

struct PressFeedback {
  static constexpr base::Duration kHighlightDelay = base::Duration::from_millis(100);
  static constexpr base::Duration kTapDelay = base::Duration::from_millis(100);
  static constexpr base::Duration kTapHold = base::Duration::from_millis(100);

  // The target whose plate is shown.
  std::optional<PressTarget> shown;
  // A press whose plate is due at `show_at`.
  std::optional<PressTarget> pending;
  std::optional<base::Instant> show_at;
  // A tap that waits behind its plate: where it was, what it was on, when it acts.
  struct DeferredTap {
    PointPx at;
    PressTarget target;
    base::Instant due;
  };
  std::optional<DeferredTap> tap;
  // A plate shown only as its tap acted stays until then.
  std::optional<base::Instant> hold_until;
  // The App sends a click of its own (a finger's tap): the mouse's plates stay out of it.
  bool synthesizing = false;
};

// Whether a press on the target shows its plate only after the delay.
[[nodiscard]] bool delays_press_highlight(const PressTarget& target, bool desktop);
// Whether a tap on the target acts only after the delay, its plate shown meanwhile.
[[nodiscard]] bool defers_tap(const PressTarget& target);
// Whether a mouse press on the target shows its plate: the menu's, dialog's, page's, focus
// list's and toasts' elements; the chrome and the cards have looks of their own.
[[nodiscard]] bool plates_mouse_press(const PressTarget& target);

}  // namespace vexa::app
