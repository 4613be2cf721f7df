// Running the GLib main loop in a test until what it waits for has happened: each turn blocks
// until a source is ready, so the wait follows the loop's own events, not a clock.
#pragma once

#include <chrono>
#include <functional>

namespace vexa::host::testing {

// Turns the default main context until the condition holds; false once the limit has passed
// (a timer source wakes the loop then). The condition must change in the loop's sources, or
// whatever changes it on another thread wakes the loop (g_main_context_wakeup).
bool run_main_loop_until(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace vexa::host::testing
