// Short texts of transfers and ages: amounts, rates, elapsed times, compact durations and how
// long ago something changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/clock.h"

namespace vexa::app {

// "{size}/s"; none when nothing moved or less than 0.1 s passed.
[[nodiscard]] std::optional<std::string> transfer_rate_text(std::uint64_t bytes, base::Duration elapsed);
// "2.5 s" below 10 s (at least 0.1), "12 s", "3 min 4 s", "1 h 2 min".
[[nodiscard]] std::string transfer_progress_text(base::Duration elapsed);
// "{done} / {total} · {percent}%" with a known total (a total below what is done counts as
// done), else "{done} so far".
[[nodiscard]] std::string transfer_amount_text(std::uint64_t transferred, std::optional<std::uint64_t> total);
// "now", "{n}m ago", "{n}h ago", "{n}d ago"; a time in the future is now.
[[nodiscard]] std::string relative_age_text(std::int64_t millis_since_epoch, base::WallTime now);
// "45s", "1m 5s", "1h 0m", "1d 1h".
[[nodiscard]] std::string duration_text(std::uint64_t seconds);
// A session's elapsed state time: "7s", "5m 07s", "26h 03m" (hours without bound).
[[nodiscard]] std::string format_elapsed(std::uint64_t seconds);
// The first whole second after `seconds` at which format_elapsed reads differently.
[[nodiscard]] std::uint64_t next_elapsed_change(std::uint64_t seconds);

}  // namespace vexa::app
