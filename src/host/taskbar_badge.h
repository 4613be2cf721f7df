// The taskbar entry's badge on a Linux desktop: the window's urgency hint (X11) while sessions
// wait and the window is in the background, and the launcher entry's count and progress, sent
// as the com.canonical.Unity.LauncherEntry Update signal on the session bus that docks and
// panels listen to. What a call asks for is sent once; without a bus nothing is reported.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/model/platform_services.h"

namespace vexa::host {

class TaskbarBadge {
 public:
  // Connects to the session bus in the background at the first badge that shows something; a
  // badge asked for before then waits for it.
  // `desktop_id` names the desktop entry the launcher shows ("vexa.desktop").
  explicit TaskbarBadge(std::string desktop_id);
  ~TaskbarBadge();
  TaskbarBadge(const TaskbarBadge&) = delete;
  TaskbarBadge& operator=(const TaskbarBadge&) = delete;

  // The window may be null (nothing to hint).
  void apply(GtkWindow* window, const app::TaskbarBadge& badge);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vexa::host
