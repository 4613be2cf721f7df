// Drives an App as its message loop does, for tests with real peers: drains its events, serves
// its timers and moves the fake clock on, until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/app.h"
#include "base/fake_time_source.h"

namespace vexa::app::testing {

// Whether the condition held within 30 s.
inline bool run_app_until(App& app, base::FakeTimeSource& time, const std::function<bool()>& done) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<AppEvent> events = drain_app_events(app.sender());
    if (!events.empty()) app.handle_events(std::move(events));
    app.tick(base::clock_now(app.clock()));
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
    time.advance(base::Duration::from_millis(20));
  }
  return false;
}

}  // namespace vexa::app::testing
