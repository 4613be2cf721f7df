// EventPump: the one road from the window host into the driver. It never enters the driver
// while a driver call runs: window events produced meanwhile are queued and handed over in
// order when the call returns, and a wake that arrives meanwhile is kept and handled then.
// UI thread only.
#pragma once

#include "app/model/window_event_handler.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vexa::host {

class EventPump {
 public:
  // Makes the driver the target of every later call and runs its resumed operation; the events
  // raised before are handed over after it, in order.
  void install(app::WindowEventHandler& driver, std::shared_ptr<app::WindowHandle> window);
  // Forgets the driver and drops every queued event; later events find no driver.
  void detach();

  bool installed() const { return driver_ != nullptr; }
  bool busy() const { return busy_; }
  // Set once a driver operation answered quit; never cleared.
  bool quit_requested() const { return quit_requested_; }

  // The host's queue is empty: the driver's next deadline, or none (also when it could not be
  // asked).
  std::optional<base::Instant> tick();
  // A UiWaker wake arrived.
  void woken();
  // Hands an event to the driver at once, or queues it while a driver call runs or until a
  // driver is installed; after detach it is dropped.
  void push_event(app::WindowEvent event);
  app::DropAnswer drag_over(std::span<const app::DropFormat> formats,
                            std::optional<app::PointPx> position);
  // Starts an outgoing drag the application prepared: the number it gives the drag, or none
  // when the request is not of a kind it can start.
  using DragStarter = std::function<std::optional<std::uint64_t>(std::unique_ptr<app::DragRequest>)>;
  void set_drag_starter(DragStarter starter) { drag_starter_ = std::move(starter); }

 private:
  // Runs a first operation, then the queued events, then the outgoing-drag hand-over, then any
  // wake that came meanwhile. Returns false when the driver could not be entered.
  template <class First>
  bool pump(First&& first);

  app::WindowEventHandler* driver_ = nullptr;
  DragStarter drag_starter_;
  std::deque<app::WindowEvent> queue_;
  bool busy_ = false;
  bool quit_requested_ = false;
  bool wake_missed_ = false;
  bool detached_ = false;
};

}  // namespace vexa::host
