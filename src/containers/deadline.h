// Deadlines of the client's blocking calls on the steady clock, and the poll timeouts that
// count down to them. None means no limit (streams that only a cancel ends).
#pragma once

#include <chrono>
#include <optional>

#include "base/clock.h"

namespace vexa::containers {

using SteadyTime = std::chrono::steady_clock::time_point;
using Deadline = std::optional<SteadyTime>;

// Now plus the limit; a limit past a century counts as a century, so the sum never overflows.
[[nodiscard]] Deadline deadline_after(std::optional<base::Duration> limit);
[[nodiscard]] SteadyTime steady_after(base::Duration limit);

// Milliseconds until the deadline for poll, rounded up so a wait never ends early: -1 without a
// deadline, 0 once it has passed, at most INT_MAX.
[[nodiscard]] int poll_timeout_ms(const Deadline& deadline);

[[nodiscard]] bool has_passed(const Deadline& deadline);

}  // namespace vexa::containers
