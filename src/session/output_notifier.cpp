// The coalescing wake. The flag swap happens under the slot's lock, so a wake raised before a
// waker exists is never lost: set_waker reads the flag under the same lock.
#include "session/output_notifier.h"

namespace vexa::session {

OutputNotifier::OutputNotifier() : state_(std::make_shared<State>()) {}

void OutputNotifier::notify() const {
  std::shared_ptr<OutputWaker> waker;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->pending.exchange(true)) return;
    waker = state_->waker;
  }
  // Outside the lock: the waker may take other locks (the application's event queue).
  if (waker) waker->wake();
}

void OutputNotifier::set_waker(std::shared_ptr<OutputWaker> waker) const {
  bool was_pending = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->waker = waker;
    was_pending = state_->pending.load();
  }
  if (was_pending && waker) waker->wake();
}

void OutputNotifier::clear_pending() const { state_->pending.store(false); }

bool OutputNotifier::pending() const { return state_->pending.load(); }

}  // namespace vexa::session
