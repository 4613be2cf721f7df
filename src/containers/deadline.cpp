// Deadline arithmetic.
#include "containers/deadline.h"

#include <climits>

namespace vexa::containers {

namespace {
// Turns time limits into points on the steady clock and those points into poll timeouts. The
// century cap is about 3.16e9 seconds, or 3.16e18 ns, which a signed 64-bit count holds.
constexpr std::uint64_t kCenturySeconds = 100ull * 366 * 24 * 3600;
}

SteadyTime steady_after(base::Duration limit) {
  if (limit.seconds >= kCenturySeconds) limit = {kCenturySeconds, 0};
  return std::chrono::steady_clock::now() + std::chrono::seconds(limit.seconds) +
         std::chrono::nanoseconds(limit.nanos);
}

Deadline deadline_after(std::optional<base::Duration> limit) {
  if (!limit) return std::nullopt;
  return steady_after(*limit);
}

int poll_timeout_ms(const Deadline& deadline) {
  if (!deadline) return -1;
  const auto left = *deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::nanoseconds::zero()) return 0;
  // Rounding down would turn 0.2 ms into 0 and make a poll loop spin until the deadline; rounding
  // up gives 1.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool has_passed(const Deadline& deadline) { return deadline && std::chrono::steady_clock::now() >= *deadline; }

}  // namespace vexa::containers
