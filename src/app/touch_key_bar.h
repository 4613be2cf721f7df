// The touch layout's key bar as the App keeps it: the latches, the row's scroll, the pointer
// mode and the soft keyboard's request, and what was drawn last, so that an unchanged bar
// uploads nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/window_event.h"
#include "render/key_bar.h"
#include "render/session_id.h"
#include "render/ui_palette.h"

namespace vexa::app {

// The overlay layer of the key bar: over the pages, under the dialog and the menu.
inline constexpr std::uint8_t kKeyBarLayer = 7;

// A finger moved this far (client pixels) drags; less keeps a tap.
inline constexpr double kTouchSlop = 10.0;

// The primary finger while it is down in touch mode.
struct TouchPan {
  std::uint64_t id = 0;
  PointPx start;
  PointPx last;
  bool down = false;
  bool dragging = false;
};

struct TouchKeyBar {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  // A finger acts as the mouse: presses, drags and releases of the left button.
  bool finger_mouse = false;
  // The soft keyboard was asked for (it may not show: X11 has none).
  bool keyboard_requested = false;
  float scroll = 0.0f;
  TouchPan pan;
  // Where the finger acting as the mouse is, while it is down.
  std::optional<PointPx> finger;
  render::SessionId finger_session;
  // What was drawn last, and its layout.
  std::optional<render::KeyBarInput> drawn_input;
  std::optional<render::UiPalette> drawn_palette;
  std::optional<render::KeyBarLayout> layout;
  std::size_t slots = 0;

  [[nodiscard]] std::uint32_t latched_modifiers() const;
  // After the key they modify.
  void clear_latches() { ctrl = alt = shift = false; }
};

}  // namespace vexa::app
