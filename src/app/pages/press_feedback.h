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

#include "app/input/input_tracker.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/window_event.h"
#include "app/pages/press_target.h"
#include "app/pages/window_hit_test.h"
#include "base/clock.h"
#include "render/overlay_layer.h"
#include "render/pixel_math.h"

namespace vexa::app {

// The plate's overlay slot: over the menus and dialogs, beside the drag ghost.
inline constexpr render::OverlayLayer kPressHighlightLayer = render::OverlayLayer::Feedback;
inline constexpr std::uint64_t kPressHighlightSlot = 1;

class PressFeedback {
 public:
  static constexpr base::Duration kHighlightDelay = base::Duration::from_millis(100);
  static constexpr base::Duration kTapDelay = base::Duration::from_millis(100);
  static constexpr base::Duration kTapHold = base::Duration::from_millis(100);

  // The tap that waited behind its plate goes up as an AppCommand (the fingers act on it).
  PressFeedback(AppContext& context, AppCommands& commands, const WindowHitTest& hits)
      : context_(context), commands_(commands), hits_(hits) {}

  // A finger's press starts its plate, a move off its target drops it; a release on a row or
  // menu item defers its tap behind it (none when the tap acts now), run when due or at the
  // next sample.
  bool begin(double x, double y);
  bool follow(double x, double y);
  bool clear();
  std::optional<bool> defer_tap(double x, double y);
  // At a tap's lift: a plate still due shows for a while, one shown goes.
  bool hold();
  [[nodiscard]] bool tap_waiting() const { return tap_.has_value(); }
  bool run_deferred_tap();
  // A cancelled contact: no tap waits and no plate stays.
  bool cancel();

  // A mouse press's plate: shown before the press acts, taken away after it when the press
  // closed the layer it landed on, else at the release.
  std::optional<PressTarget> mouse_press(const PointerSample::Pointer& pointer);
  bool follow_mouse(const PointerSample::Pointer& pointer,
                    const std::optional<PressTarget>& pressed);
  // While the App sends a click of its own (a finger's tap), the mouse's plates stay out of it.
  [[nodiscard]] bool synthesizing() const { return synthesizing_; }
  void set_synthesizing(bool on) { synthesizing_ = on; }

  bool service(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> deadline() const;

 private:
  // A tap that waits behind its plate: where it was, what it was on, when it acts.
  struct DeferredTap {
    PointPx at;
    PressTarget target;
    base::Instant due;
  };

  bool show(const PressTarget& target, bool released);

  AppContext& context_;
  AppCommands& commands_;
  const WindowHitTest& hits_;
  // The target whose plate is shown.
  std::optional<PressTarget> shown_;
  // A press whose plate is due at `show_at_`.
  std::optional<PressTarget> pending_;
  std::optional<base::Instant> show_at_;
  std::optional<DeferredTap> tap_;
  // A plate shown only as its tap acted stays until then.
  std::optional<base::Instant> hold_until_;
  bool synthesizing_ = false;
};

// Whether a press on the target shows its plate only after the delay.
[[nodiscard]] bool delays_press_highlight(const PressTarget& target, bool desktop);
// Whether a tap on the target acts only after the delay, its plate shown meanwhile.
[[nodiscard]] bool defers_tap(const PressTarget& target);
// Whether a mouse press on the target shows its plate: the menu's, dialog's, page's, focus
// list's and toasts' elements; the chrome and the cards have looks of their own.
[[nodiscard]] bool plates_mouse_press(const PressTarget& target);

}  // namespace vexa::app
