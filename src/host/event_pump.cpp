#include "host/event_pump.h"

#include <utility>

namespace vexa::host {

template <class First>
bool EventPump::pump(First&& first) {
  if (busy_ || driver_ == nullptr) return false;
  busy_ = true;
  bool quit = first();
  while (!queue_.empty()) {
    app::WindowEvent event = std::move(queue_.front());
    queue_.pop_front();
    if (!quit) quit = driver_->window_event(std::move(event));
  }
  if (quit) {
    busy_ = false;
    quit_requested_ = true;
    return true;
  }
  // A request of a kind the window cannot start is dropped and reported as not accepted.
  if (auto request = driver_->take_drag_request()) {
    const std::optional<std::uint64_t> number = drag_starter_ ? drag_starter_(std::move(request)) : std::nullopt;
    driver_->drag_finished(number.has_value(), number.value_or(0));
  }
  busy_ = false;
  // A wake that came while the driver was busy was kept for now.
  if (std::exchange(wake_missed_, false)) woken();
  return true;
}

void EventPump::install(app::WindowEventHandler& driver, std::shared_ptr<app::WindowHandle> window) {
  driver_ = &driver;
  pump([&] { return driver_->resumed(std::move(window)); });
}

void EventPump::detach() {
  driver_ = nullptr;
  detached_ = true;
  queue_.clear();
}

std::optional<base::Instant> EventPump::tick() {
  std::optional<base::Instant> deadline;
  pump([&] {
    deadline = driver_->tick();
    return false;
  });
  return deadline;
}

void EventPump::woken() {
  if (quit_requested_) return;
  if (driver_ == nullptr) {
    // Kept for the driver to come, as events are.
    if (!detached_) wake_missed_ = true;
    return;
  }
  if (busy_) {
    wake_missed_ = true;
    return;
  }
  pump([&] { return driver_->woken(); });
}

void EventPump::push_event(app::WindowEvent event) {
  if (driver_ == nullptr) {
    // The window maps, takes its size and the focus before the driver starts.
    if (!detached_) queue_.push_back(std::move(event));
    return;
  }
  if (busy_) {
    queue_.push_back(std::move(event));
    return;
  }
  pump([&] { return driver_->window_event(std::move(event)); });
}

app::DropAnswer EventPump::drag_over(std::span<const app::DropFormat> formats,
                                     std::optional<app::PointPx> position) {
  app::DropAnswer answer = app::DropAnswer::Refuse;
  pump([&] {
    answer = driver_->drag_over(formats, position);
    return false;
  });
  return answer;
}

}  // namespace vexa::host
