// The rule that no call of the engine client runs on the UI thread: every call blocks its
// caller for as long as the service takes. The application names its UI thread once; in debug
// builds each connection to the service checks the rule and a broken one stops the program.
#pragma once

namespace vexa::containers {

// Marks the calling thread as the one the client must never be called on.
void forbid_engine_calls_on_this_thread();

// Fatal "container engine client called on the UI thread" on the marked thread (debug builds).
void check_engine_thread();

}  // namespace vexa::containers
