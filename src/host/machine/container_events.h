// The watch of the engine's events: at most one reader of the machine's event stream, on
// "vexa-container-events", telling the UI thread that something changed. A burst of events,
// or unreadable ones in a loop, make one notice while the last is not taken yet; repeated
// errors slow the reader down.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "machine/container_service.h"
#include "containers/shared_event.h"
#include "host/machine/container_service.h"

namespace vexa::host::machine {

struct EventWatch {
  vexa::machine::EngineChangePoster post;
  base::ThreadStart start;
  std::atomic<bool> watching{false};
  std::atomic<bool> notice_pending{false};
  std::atomic<std::uint64_t> counter{1};
  struct Entry {
    std::uint64_t generation = 0;
    containers::SharedEvent stop;
  };
  std::mutex mutex;
  std::optional<Entry> entry;

  // Posts unless a notice is still waiting to be taken.
  void notify();
};

// After a snapshot: starts the reader when the watch is on, a session runs and none reads yet.
void start_container_events(const std::shared_ptr<EventWatch>& watch);

// Turning it off stops the running reader.
void set_watching(EventWatch& watch, bool on);

}  // namespace vexa::host::machine
