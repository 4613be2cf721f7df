// The deadlines of terminal sessions that the tick serves, and the pick of the earliest.
#pragma once

#include <initializer_list>
#include <optional>

#include "base/clock.h"

namespace vexa::app {

// The earliest present instant; none when every candidate is absent.
std::optional<base::Instant> earliest_deadline(
    std::initializer_list<std::optional<base::Instant>> candidates);

}  // namespace vexa::app
