/*
 * Numbers requests from one shared atomic counter and moves each holder between empty and waiting;
 * a token is cancelled on renewal, overwriting or destruction, but not once its answer was taken.
 */
#include "app/model/page_requests.h"

#include <atomic>

namespace vexa::app {

namespace {
std::atomic<std::uint64_t> request_counter{std::uint64_t{1} << 48};
}  // namespace

std::uint64_t next_request_number() {
  // Relaxed order is enough: callers need distinct numbers, not ordering with other memory.
  return request_counter.fetch_add(1, std::memory_order_relaxed);
}

RequestHolder& RequestHolder::operator=(RequestHolder&& other) noexcept {
  if (this != &other) {
    cancel();
    token_ = std::exchange(other.token_, std::nullopt);
    number_ = other.number_;
  }
  return *this;
}

std::pair<std::uint64_t, ssh_client::CancelToken> RequestHolder::renew() {
  cancel();
  number_ = next_request_number();
  token_.emplace();
  return {number_, *token_};
}

bool RequestHolder::take(std::uint64_t request) {
  if (!awaits(request)) return false;
  token_.reset();
  return true;
}

void RequestHolder::cancel() {
  if (token_) token_->cancel();
  token_.reset();
}

}  // namespace vexa::app
