// The centroid and spread of the touch contacts currently down, as the two-finger gestures
// measure pan and zoom.
#pragma once

#include <cstdint>
#include <map>

#include "app/model/window_event.h"

namespace vexa::app {

struct ContactMetrics {
  PointPx centroid;    // mean position; (0, 0) without contacts
  double spread = 1;   // mean distance from the centroid, at least 1
};

ContactMetrics contact_metrics(const std::map<std::uint64_t, PointPx>& contacts);

}  // namespace vexa::app
