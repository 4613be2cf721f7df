/*
 * Turns the default GLib context until a condition holds, with a one-shot timer as the limit.
 */
#include "host/testing/main_loop.h"

#include <glib.h>

namespace vexa::host::testing {

bool run_main_loop_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  bool expired = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(limit.count()),
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  bool held = condition();
  while (!held && !expired) {
    g_main_context_iteration(nullptr, TRUE);
    held = condition();
  }
  // A fired timer has removed itself; a pending one must go, as it points at a local.
  if (!expired) g_source_remove(timer);
  return held;
}

}  // namespace vexa::host::testing
