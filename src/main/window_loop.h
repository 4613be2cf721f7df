// run_window_loop: owns the UI thread from the moment the window exists to the end: the clock,
// the wake-up and the app event queue, the driver, the message loop, and the ordered shut-down.
#pragma once

#include "host/host_window.h"
#include "main/driver.h"

#include <memory>

namespace vexa::main {

// Returns when the application has shut down.
void run_window_loop(std::shared_ptr<host::HostWindow> window, Driver::StartApp start);

}  // namespace vexa::main
