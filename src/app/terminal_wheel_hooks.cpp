/*
 * Every override passes its arguments on unchanged to the App behind app_ and returns its answer;
 * the hooks keep only that reference, so the App must outlive them.
 */
#include "app/terminal_wheel_hooks.h"

namespace vexa::app {

std::uint32_t AppCore::TerminalWheelHooks::modifiers() const { return app_.keys_.modifiers(); }

bool AppCore::TerminalWheelHooks::report_mouse(std::uint8_t action, std::uint8_t button, double x,
                                               double y) {
  return app_.report_mouse_to_terminal(action, button, x, y);
}

bool AppCore::TerminalWheelHooks::report_wheel(std::int32_t notches) {
  return app_.report_wheel_to_terminal(notches);
}

}  // namespace vexa::app
