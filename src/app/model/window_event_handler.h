// WindowEventHandler: the interface through which the window host drives the application. The
// driver implements it; the host calls it only on the UI thread, one call at a time, and
// queues the window events that arrive while a call runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "app/model/window_event.h"
#include "app/model/window_handle.h"
#include "base/clock.h"

namespace vexa::app {

// An outgoing drag that the application prepared. The window host checks that it is of the
// kind it can start and drops any other.
class DragRequest {
 public:
  virtual ~DragRequest() = default;
};

// The answer to a drag over the window.
enum class DropAnswer : std::uint8_t {
  AcceptFiles = 0,
  AcceptText = 1,
  Refuse = 2,
};

// Operations that return bool answer whether the loop should end.
class WindowEventHandler {
 public:
  virtual ~WindowEventHandler() = default;

  virtual bool resumed(std::shared_ptr<WindowHandle> window) = 0;
  virtual void suspended() = 0;
  virtual void activated() = 0;
  virtual void deactivated() = 0;
  // A UiWaker wake arrived: drain the app event queue and handle the batch.
  virtual bool woken() = 0;
  virtual bool window_event(WindowEvent event) = 0;
  virtual DropAnswer drag_over(std::span<const DropFormat> formats,
                               std::optional<PointPx> position) = 0;
  // The outgoing drag the application wants started, handed over once.
  virtual std::unique_ptr<DragRequest> take_drag_request() = 0;
  // Right after take_drag_request gave a request: whether the host started it, and the number
  // it gave the drag.
  virtual void drag_finished(bool accepted, std::uint64_t drag_number) = 0;
  // The host's queue is empty: serve timers. The host then waits at most until the deadline.
  virtual std::optional<base::Instant> tick() = 0;
};

}  // namespace vexa::app
