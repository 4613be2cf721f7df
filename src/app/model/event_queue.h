// The app event queue: a mutex-guarded FIFO that any thread pushes to and the UI thread drains
// whole, with the UiWaker that tells the UI thread there is something to drain. Generic over
// the event type; the program uses it with AppEvent (app_event.h).
#pragma once

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/model/ui_waker.h"
#include "base/fatal.h"

namespace vexa::app {

namespace detail {

// A std::mutex is not poisoned by an exception, so the queue keeps the mark itself: once an
// exception has left a section that held the lock, the queue may be half-updated and every
// later use stops the program.
template <class Event>
class EventQueue {
 public:
  void push(Event&& event) {
    std::lock_guard lock(mutex_);
    check_not_poisoned();
    try {
      events_.push_back(std::move(event));
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  std::vector<Event> take_all() {
    std::vector<Event> taken;
    std::lock_guard lock(mutex_);
    check_not_poisoned();
    taken.swap(events_);
    return taken;
  }

 private:
  void check_not_poisoned() const {
    if (poisoned_) base::fatal("app event queue poisoned");
  }

  std::mutex mutex_;
  std::vector<Event> events_;
  bool poisoned_ = false;
};

}  // namespace detail

template <class Event>
class EventSender;

template <class Event>
void push_app_event(const EventSender<Event>& sender, std::type_identity_t<Event> event);

template <class Event>
std::vector<Event> drain_app_events(const EventSender<Event>& sender);

// The sending end of the queue. Copies share the queue and the waker (the counts are
// thread-safe), so a copy can be handed to every producer on any thread.
template <class Event>
class EventSender {
 public:
  explicit EventSender(std::shared_ptr<UiWaker> waker)
      : queue_(std::make_shared<detail::EventQueue<Event>>()), waker_(std::move(waker)) {}

 private:
  friend void push_app_event<>(const EventSender& sender, std::type_identity_t<Event> event);
  friend std::vector<Event> drain_app_events<>(const EventSender& sender);

  std::shared_ptr<detail::EventQueue<Event>> queue_;
  std::shared_ptr<UiWaker> waker_;
};

// Any thread. Appends the event and then wakes the UI thread; the lock is held only for the
// append, so the wake never runs under it.
template <class Event>
void push_app_event(const EventSender<Event>& sender, std::type_identity_t<Event> event) {
  sender.queue_->push(std::move(event));
  sender.waker_->wake();
}

// UI thread. Moves every queued event out, oldest first, and leaves the queue empty.
template <class Event>
std::vector<Event> drain_app_events(const EventSender<Event>& sender) {
  sender.waker_->clear_pending();
  return sender.queue_->take_all();
}

}  // namespace vexa::app
