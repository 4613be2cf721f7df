// EngineEvent: one event of the engine (a container started, an image pulled, a volume
// removed, ...), read from one line of the event stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "containers/engine_error.h"
#include "containers/raw_records.h"

namespace vexa::containers {

inline constexpr std::string_view kBadEvent = "an event";

enum class EngineEventKind : std::uint8_t { Container, Image, Network, Volume, Other };

struct EngineEvent {
  EngineEventKind kind = EngineEventKind::Other;
  std::string type;  // as the service wrote it; what an Other event is about
  std::string action;
  std::string actor_id;
  std::map<std::string, std::string> attributes;
  std::chrono::system_clock::time_point time;
  friend bool operator==(const EngineEvent&, const EngineEvent&) = default;
};

// One event answer by the value road; any failure is BadAnswer with `context`.
[[nodiscard]] std::expected<RawEvent, EngineError> parse_event(std::string_view text, std::string_view context);

// The kind by exact comparison of the type; the time from timeNano (a negative one is the epoch).
[[nodiscard]] EngineEvent to_engine_event(RawEvent&& raw);

}  // namespace vexa::containers
