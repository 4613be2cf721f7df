// The touch layout's key bar as the App keeps it: the latches, the row's scroll, the pointer
// mode and the soft keyboard's request, and what was drawn last, so that an unchanged bar
// uploads nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/platform_services.h"
#include "app/window_event.h"
#include "base/clock.h"
#include "render/key_bar.h"
#include "render/session_id.h"
#include "render/ui_palette.h"

namespace vexa::app {

// The overlay layer of the key bar: over the pages, under the dialog and the menu.
inline constexpr std::uint8_t kKeyBarLayer = 7;

// A finger moved this far (client pixels) drags; less keeps a tap.
inline constexpr double kTouchSlop = 10.0;
// After the soft keyboard is asked for or away, the content area is polled this often, this long.
inline constexpr base::Duration kContentPollStep = base::Duration::from_millis(16);
inline constexpr base::Duration kContentPollWindow = base::Duration::from_millis(900);
// A finger held still this long presses long.
inline constexpr base::Duration kLongPressDelay = base::Duration::from_millis(400);

// The primary finger while it is down in touch mode.
struct TouchPan {
  std::uint64_t id = 0;
  PointPx start;
  PointPx last;
  bool down = false;
  bool dragging = false;
  std::optional<base::Instant> long_press_at;
  // The long press acted: the release taps nothing.
  bool consumed = false;
  // The long press started a tab drag: the finger goes the mouse's road until it lifts.
  bool handed_on = false;
};

// A finger on the bar: its lift presses the key it landed on, unless it panned the row.
struct KeyBarFinger {
  std::uint64_t id = 0;
  double start_x = 0.0;
  double last_x = 0.0;
  std::optional<render::KeyBarKind> kind;
  bool panning = false;
};

struct TouchKeyBar {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  // A finger acts as the mouse: presses, drags and releases of the left button.
  bool finger_mouse = false;
  // The soft keyboard was asked for (it may not show: X11 has none).
  bool keyboard_requested = false;
  // The row's scroll; the keys are laid out at its whole pixels and drawn shifted by the rest.
  float scroll = 0.0f;
  std::optional<KeyBarFinger> finger_on_bar;
  // The content area's poll while the soft keyboard comes or goes, and what it last answered.
  std::optional<base::Instant> poll_until;
  std::optional<base::Instant> next_poll;
  std::optional<ContentArea> polled_area;
  TouchPan pan;
  // Where the finger acting as the mouse last was, and the pane it was in; its pointer stays.
  std::optional<PointPx> finger;
  render::SessionId finger_session;
  // What was drawn last, and its layout.
  std::optional<render::KeyBarInput> drawn_input;
  std::optional<render::UiPalette> drawn_palette;
  std::optional<render::KeyBarLayout> layout;
  std::size_t slots = 0;
  float drawn_offset = 0.0f;

  [[nodiscard]] std::uint32_t latched_modifiers() const;
  // After the key they modify.
  void clear_latches() { ctrl = alt = shift = false; }
};

}  // namespace vexa::app
