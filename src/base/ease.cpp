// Easing curves.
#include "base/ease.h"

#include <cmath>

namespace vexa::base {

float ease(Easing easing, float t) noexcept {
  // fmax/fmin return the other operand for NaN, so a NaN t lands on 0.
  t = std::fmin(std::fmax(t, 0.0f), 1.0f);
  switch (easing) {
    case Easing::Linear:
      return t;
    case Easing::QuadraticOut:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Easing::SqrtIn:
      break;
  }
  return 1.0f - std::sqrt(1.0f - t);
}

}  // namespace vexa::base
