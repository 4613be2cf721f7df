// message_loop: the UI thread's loop over the GLib main context. It hands all pending input to
// the driver, then asks it for its next deadline (tick), then waits until input arrives or the
// deadline passes, until a driver operation asks to quit.
#pragma once

#include "app/model/window_event_handler.h"
#include "base/clock.h"
#include "host/host_window.h"
#include "host/loop_waker.h"

#include <memory>

namespace vexa::host {

// Installs the driver (its resumed runs first), runs until quit, then detaches the driver,
// drops the queued events and destroys the window.
void message_loop(const std::shared_ptr<HostWindow>& window, LoopWaker& waker,
                  app::WindowEventHandler& driver, const base::Clock& clock);

}  // namespace vexa::host
