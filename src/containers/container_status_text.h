// The status text of a container as the compatible list words it ("Up 5 minutes", "Exited (1) 2
// hours ago"), made from what Podman's own list gives: the state word, the exit code and the
// start and exit times. Podman's own list leaves the text empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::containers {

// An approximate span of whole seconds: "Less than a second", "1 second", "About a minute",
// "3 hours", "2 weeks"; a negative span reads as less than a second.
[[nodiscard]] std::string human_duration(std::int64_t seconds);

// The first span after `seconds` that human_duration words otherwise: when an age shown now
// next reads differently.
[[nodiscard]] std::int64_t human_duration_change(std::int64_t seconds);

// `started` and `exited` are seconds since 1970, as is `now`.
[[nodiscard]] std::string container_status_text(std::string_view state, std::int32_t exit_code, std::int64_t started,
                                                std::int64_t exited, std::int64_t now);

// An RFC 3339 time ("2026-12-20T06:12:19.403015121Z", or with an offset) as nanoseconds since
// 1970; none when it is not one.
[[nodiscard]] std::optional<std::int64_t> unix_nanoseconds(std::string_view text);

}  // namespace vexa::containers
