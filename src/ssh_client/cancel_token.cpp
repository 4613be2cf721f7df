// The shared cancellation signal.
#include "ssh_client/cancel_token.h"

namespace vexa::ssh_client {

using session::AsyncWaiter;
using session::wait_any;

void CancelToken::cancel() const {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled.exchange(true, std::memory_order_acq_rel)) return;
  state_->waiters.wake_all();
}

asio::awaitable<void> CancelToken::cancelled() const {
  while (!is_cancelled()) co_await wait_any(*this);
}

bool CancelToken::register_waiter(const std::shared_ptr<AsyncWaiter>& waiter) const {
  std::lock_guard lock(state_->mutex);
  if (is_cancelled()) return true;
  state_->waiters.add(waiter);
  return false;
}

void CancelToken::unregister_waiter(const AsyncWaiter* waiter) const {
  std::lock_guard lock(state_->mutex);
  state_->waiters.remove(waiter);
}

}  // namespace vexa::ssh_client
