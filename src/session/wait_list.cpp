// The async wake of a wait list, which reaches the waiters' executors.
#include "session/wait_list.h"

#include <asio/post.hpp>

#include "session/wait_any.h"

namespace vexa::session {

void WaitList::wake_async() {
  for (auto& waiter : async_) {
    asio::post(waiter->executor, [waiter] {
      if (waiter->timer != nullptr) waiter->timer->cancel();
    });
  }
  async_.clear();
}

}  // namespace vexa::session
