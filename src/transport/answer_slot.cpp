// The answer slot: a stored answer, or a wake, ends a worker's wait.
#include "transport/answer_slot.h"

#include <utility>

namespace vexa::transport {

void AnswerSlot::store(ConflictAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    answer_ = static_cast<std::uint8_t>(answer);
  }
  changed_.notify_all();
}

void AnswerSlot::wake() {
  // Taking the lock orders the wake after a waiter's check of the token.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

ConflictAnswer AnswerSlot::take(const ssh_client::CancelToken& cancel) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancel.is_cancelled()) return ConflictAnswer::Cancel;
    const std::uint8_t taken = std::exchange(answer_, kNone);
    if (taken != kNone) return static_cast<ConflictAnswer>(taken);
    changed_.wait(lock);
  }
}

}  // namespace vexa::transport
