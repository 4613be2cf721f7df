// FakeWindowEventHandler: a WindowEventHandler for tests of the window host. It logs every call
// in order with what it was given, and answers from public fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/window_event_handler.h"

namespace vexa::app {

class FakeWindowEventHandler : public WindowEventHandler {
 public:
  enum class Call {
    Resumed,
    Suspended,
    Activated,
    Deactivated,
    Woken,
    WindowEvent,
    DragOver,
    TakeDragRequest,
    DragFinished,
    Tick,
  };

  // Answers.
  bool quit_on_resumed = false;
  bool quit_on_woken = false;
  // Ends the loop at the window event with this index (counting from 0).
  std::optional<std::size_t> quit_on_event;
  DropAnswer drop_answer = DropAnswer::Refuse;
  std::optional<base::Instant> deadline;
  std::unique_ptr<DragRequest> drag_request;
  // Runs inside window_event, to act while the host counts a call as running.
  std::function<void(const WindowEvent&)> during_event;

  // What the host did.
  std::vector<Call> calls;
  std::shared_ptr<WindowHandle> window;
  std::vector<WindowEvent> events;
  std::vector<std::pair<std::vector<DropFormat>, std::optional<PointPx>>> drags_over;
  std::vector<std::pair<bool, std::uint64_t>> drags_finished;

  bool resumed(std::shared_ptr<WindowHandle> window) override;
  void suspended() override;
  void activated() override;
  void deactivated() override;
  bool woken() override;
  bool window_event(WindowEvent event) override;
  DropAnswer drag_over(std::span<const DropFormat> formats,
                       std::optional<PointPx> position) override;
  std::unique_ptr<DragRequest> take_drag_request() override;
  void drag_finished(bool accepted, std::uint64_t drag_number) override;
  std::optional<base::Instant> tick() override;
};

}  // namespace vexa::app
