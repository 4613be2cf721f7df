#include "app/model/window_event.h"

namespace vexa::app {

bool TextInput::operator==(const TextInput&) const = default;
bool WindowEvent::operator==(const WindowEvent&) const = default;

}  // namespace vexa::app
