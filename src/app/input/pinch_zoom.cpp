#include "app/input/pinch_zoom.h"

#include <cmath>

namespace vexa::app {

std::optional<float> PinchZoom::feed(const GestureRecord& record, float current) {
  if (record.kind != GestureKind::Zoom) return std::nullopt;
  if (record.phase != GesturePhase::Changed) {
    settle();
    return std::nullopt;
  }
  const double ratio = 1.0 + record.zoom;
  if (!std::isfinite(ratio) || ratio <= 0.0) return std::nullopt;
  pending_ *= ratio;
  return static_cast<float>(current * pending_);
}

}  // namespace vexa::app
