// InputSink: where the input translators of the main window put what they make.
#pragma once

#include "app/model/window_event.h"

#include <cstdint>

namespace vexa::host {

class InputSink {
 public:
  virtual void push_event(app::WindowEvent event) = 0;
  // Stores the modifier mask and pushes WindowEvent::ModifiersChanged when it changed.
  virtual void set_modifiers(uint32_t mask) = 0;

 protected:
  ~InputSink() = default;
};

}  // namespace vexa::host
