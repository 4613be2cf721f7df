// ContainerUsage: the figures of one usage answer (processor share, memory, traffic, block I/O,
// processes).
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "containers/engine_error.h"

namespace vexa::containers {

inline constexpr std::string_view kBadUsage = "a container's usage";

struct ContainerUsage {
  double cpu_percent = 0;
  std::uint64_t memory_used = 0;
  std::uint64_t memory_limit = 0;
  std::uint64_t network_in = 0;
  std::uint64_t network_out = 0;
  std::uint64_t disk_read = 0;
  std::uint64_t disk_written = 0;
  std::uint64_t processes = 0;
  friend bool operator==(const ContainerUsage&, const ContainerUsage&) = default;
};

// Reads the answer by the value road; any failure is BadAnswer "a container's usage". Sums
// saturate at 2^64 - 1 rather than wrap.
[[nodiscard]] std::expected<ContainerUsage, EngineError> parse_usage(std::string_view text);

}  // namespace vexa::containers
