// A finger dragging one touch handle of a terminal pane's selection: the session, the end that
// stays, where the finger holds the handle (so it does not jump under the finger) and the
// autoscroll while the handle is held past the pane's top or bottom.
#pragma once

#include <optional>

#include "app/model/selection_geometry.h"
#include "app/model/window_event.h"
#include "app/model/window_state.h"

namespace vexa::app {

struct TerminalHandleDrag {
  SessionId session;
  SelectionHandle handle = SelectionHandle::End;
  terminal::ScreenPoint fixed;
  PointPx grab;  // the finger less the handle's bar at mid-row
  PointPx finger;
  std::optional<SelectionAutoscroll> autoscroll;
};

}  // namespace vexa::app
