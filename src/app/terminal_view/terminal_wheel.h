// TerminalWheel: the wheel on the active terminal once the dialogs, menus, lists, strips and
// pages have passed it on. A program that tracks the mouse gets wheel reports, a full-screen
// program that set 1007 gets cursor keys, and otherwise the viewport scrolls through the scroll
// physics, with a short coast after. It owns the physics and the wheel sequence under way.
#pragma once

#include <cstdint>
#include <optional>

#include "app/input/key_routing.h"
#include "app/input/scroll_physics.h"
#include "app/input/wheel_lines.h"
#include "app/model/app_commands.h"
#include "app/model/app_context.h"
#include "app/model/window_event.h"
#include "app/terminal_view/pointer_selection.h"
#include "base/clock.h"

namespace vexa::app {

class TerminalWheel {
 public:
  // `commands`: the wheel's mouse reports go up to the App's pointer road.
  TerminalWheel(AppContext& context, PointerSelection& pointer, const KeyRouting& keys,
                AppCommands& commands)
      : context_(context), pointer_(pointer), keys_(keys), commands_(commands) {}

  // How the wheel acts on the active session now.
  [[nodiscard]] WheelMode mode() const;
  // The wheel as reports or cursor keys; false when the viewport is to scroll instead.
  bool report(const WindowEvent::Wheel& wheel);
  // The viewport scrolled through the physics; true when it moved.
  bool scroll_viewport(const WindowEvent::Wheel& wheel);
  // The next coast step of the physics.
  bool step_coast(base::Instant now);
  [[nodiscard]] std::optional<base::Instant> deadline() const {
    return scroll_physics_deadline(physics_);
  }
  // Ends the coast and the wheel sequence.
  void reset();

 private:
  // A mouse report at window pixels to the active session; true when the program took it.
  bool report_mouse(std::uint8_t action, std::uint8_t button, double x, double y);
  // |notches| wheel reports at the last pointer position, up for positive counts.
  bool report_wheel(std::int32_t notches);
  // Scrolls the active terminal by fractional lines, keeping the fraction.
  LineScroll scroll_lines(double lines);

  AppContext& context_;
  PointerSelection& pointer_;
  const KeyRouting& keys_;
  AppCommands& commands_;
  ScrollPhysics physics_;
  std::optional<WheelState> wheel_;
};

}  // namespace vexa::app
