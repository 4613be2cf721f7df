// UiWaker: how other threads wake the UI thread to drain the app event queue. The window host
// supplies the delivery (a wake-up of its main loop); this class keeps the pending flag that
// folds any number of wakes into one.
#pragma once

#include <atomic>

namespace vexa::app {

class UiWaker {
 public:
  UiWaker() = default;
  UiWaker(const UiWaker&) = delete;
  UiWaker& operator=(const UiWaker&) = delete;
  virtual ~UiWaker() = default;

  // Any thread. Delivers a wake unless one is already pending, so the UI thread sees one wake
  // however many pushes came before it drained.
  void wake() {
    if (!pending_.exchange(true)) deliver();
  }

  // UI thread, right before the queue is drained (drain_app_events does it). A push that lands
  // after this point wakes again, so an event pushed during a drain is never left without a
  // wake. Until this runs no further wake arrives: a host that cannot drain when the wake comes
  // (a driver call is running) must keep the wake and drain once that call returns.
  void clear_pending() { pending_.store(false); }

 protected:
  // Any thread. Makes the UI thread's loop call the driver's woken() soon; must not block and
  // must not call back into the caller.
  virtual void deliver() = 0;

 private:
  std::atomic<bool> pending_{false};
};

}  // namespace vexa::app
