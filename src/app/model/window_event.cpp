/*
 * Gives the window event its defaulted copies, moves and destructor, and both it and the text
 * input their comparison.
 */
#include "app/model/window_event.h"

#include <type_traits>

namespace vexa::app {

// The moves below are noexcept, so an alternative that threw while moving would end the program;
// such a type fails to compile here.
static_assert(std::is_nothrow_move_constructible_v<WindowEvent::Value> &&
              std::is_nothrow_move_assignable_v<WindowEvent::Value>);

WindowEvent::WindowEvent(const WindowEvent&) = default;
WindowEvent::WindowEvent(WindowEvent&&) noexcept = default;
WindowEvent& WindowEvent::operator=(const WindowEvent&) = default;
WindowEvent& WindowEvent::operator=(WindowEvent&&) noexcept = default;
WindowEvent::~WindowEvent() = default;

bool TextInput::operator==(const TextInput&) const = default;
bool WindowEvent::operator==(const WindowEvent&) const = default;

}  // namespace vexa::app
