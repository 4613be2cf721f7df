// Runs a test App's loop (posted events, frames, timers) on a fake clock until a condition
// holds, for tests whose sessions talk to real peers.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/app_core.h"
#include "base/fake_time_source.h"

namespace vexa::app::testing {

// False when the condition did not hold within the limit (real time); the fake clock moves
// 20 ms a round.
inline bool run_app_until(AppCore& app, base::FakeTimeSource& time,
                          const std::function<bool()>& done,
                          std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<AppEvent> events = drain_app_events(app.sender());
    if (!events.empty()) app.handle_events(std::move(events));
    app.tick(base::clock_now(app.clock()));
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    time.advance(base::Duration::from_millis(20));
  }
  return false;
}

}  // namespace vexa::app::testing
