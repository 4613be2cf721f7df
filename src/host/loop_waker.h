// LoopWaker: the UiWaker of the main loop. A wake from any thread writes to an eventfd that the
// loop watches; the loop then calls the driver's woken(). The UiWaker's pending flag makes any
// number of wakes before the drain into one.
#pragma once

#include "app/model/ui_waker.h"
#include "base/unique_fd.h"

namespace vexa::host {

class LoopWaker final : public app::UiWaker {
 public:
  LoopWaker();
  // Readable while a wake is waiting.
  int fd() const { return fd_.get(); }
  // Empties the eventfd; the loop calls it before it hands the wake over.
  void acknowledge();

 protected:
  void deliver() override;

 private:
  base::UniqueFd fd_;
};

}  // namespace vexa::host
