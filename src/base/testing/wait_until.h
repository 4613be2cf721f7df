// Waiting in tests on a state rather than for a time: the condition is asked again and again
// until it holds or the limit passes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vexa::test_support {

// Whether the condition held within the limit.
inline bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(50)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

}  // namespace vexa::test_support
