// FakeUiWaker: a UiWaker for tests that stands in for the UI thread's loop. Delivered wakes
// are counted; a consumer thread waits for them with take_wake.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "app/model/ui_waker.h"

namespace vexa::app {

class FakeUiWaker : public UiWaker {
 public:
  // Waits until a wake has been delivered and takes it. False when none came in time.
  bool take_wake(std::chrono::milliseconds timeout);

  std::uint64_t delivered() const;
  // The most wakes that were ever delivered and not yet taken at one time.
  std::uint64_t most_outstanding() const;

 protected:
  void deliver() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable delivered_cv_;
  std::uint64_t delivered_ = 0;
  std::uint64_t outstanding_ = 0;
  std::uint64_t most_outstanding_ = 0;
};

}  // namespace vexa::app
