// Easing curves for animations.
#pragma once

#include <cstdint>

namespace vexa::base {

// The curve an animation follows from its start (t = 0) to its end (t = 1).
enum class Easing : std::uint8_t {
  Linear = 0,
  QuadraticOut = 1,  // 1 - (1 - t)^2: fast start, slow end
  SqrtIn = 2,        // 1 - sqrt(1 - t): slow start, steep end
};

// t clamped to [0, 1] (NaN counts as 0), then the curve; a value outside the enumeration
// follows SqrtIn.
[[nodiscard]] float ease(Easing easing, float t) noexcept;

}  // namespace vexa::base
