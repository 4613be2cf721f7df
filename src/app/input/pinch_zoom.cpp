/*
 * Turns a pinch's Changed records into a size or a page step, while a zoom record of any other
 * phase clears the pending spread and disengages the pinch.
 */
#include "app/input/pinch_zoom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexa::app {

namespace {

// The most a page's zoom level moves for one record.
constexpr double kPageStep = 0.25;

}  // namespace

std::optional<float> PinchZoom::feed(const GestureRecord& record, float current, double threshold) {
  if (record.kind != GestureKind::Zoom) return std::nullopt;
  if (record.phase != GesturePhase::Changed) {
    settle();
    engaged_ = false;
    return std::nullopt;
  }
  const double ratio = 1.0 + record.zoom;
  // Checked before the product, since a NaN or a zero would stay in pending_ until the next
  // settle().
  if (!std::isfinite(ratio) || ratio <= 0.0) return std::nullopt;
  pending_ *= ratio;
  if (!engaged_) {
    if (std::abs(pending_ - 1.0) < threshold) return std::nullopt;
    engaged_ = true;
    // With a threshold of 0.04, ratios 1.03 and 1.02 make 1.0506: the pinch engages, that spread
    // is dropped, and the next record is the first to ask for a size.
    if (threshold > 0.0) {
      settle();
      return std::nullopt;
    }
  }
  // pending_ stays as it is, so the caller has to call settle() after taking the size, or the next
  // record applies the same ratio again.
  return static_cast<float>(current * pending_);
}

std::optional<double> PagePinch::step(const GestureRecord& record, double threshold) {
  if (record.kind != GestureKind::Zoom) return std::nullopt;
  if (record.phase != GesturePhase::Changed) {
    pending_ = 0.0;
    engaged_ = false;
    return std::nullopt;
  }
  if (!std::isfinite(record.zoom)) return std::nullopt;
  if (!engaged_) {
    pending_ += record.zoom;
    if (std::abs(pending_) < threshold) return std::nullopt;
    engaged_ = true;
    // Once engaged, records no longer go through pending_; it is emptied here and each record
    // stands for itself.
    const double first = std::exchange(pending_, 0.0);
    if (threshold > 0.0) return std::nullopt;
    return std::clamp(first, -kPageStep, kPageStep);
  }
  return std::clamp(record.zoom, -kPageStep, kPageStep);
}

}  // namespace vexa::app
