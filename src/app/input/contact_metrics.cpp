/*
 * Averages the contacts in two passes, since the distances need the finished centroid.
 */
#include "app/input/contact_metrics.h"

#include <algorithm>
#include <cmath>

namespace vexa::app {

ContactMetrics contact_metrics(const std::map<std::uint64_t, PointPx>& contacts) {
  ContactMetrics m;
  if (contacts.empty()) return m;
  const auto n = static_cast<double>(contacts.size());
  for (const auto& [id, p] : contacts) {
    m.centroid.x += p.x;
    m.centroid.y += p.y;
  }
  m.centroid.x /= n;
  m.centroid.y /= n;
  double distance = 0;
  for (const auto& [id, p] : contacts) {
    distance += std::hypot(p.x - m.centroid.x, p.y - m.centroid.y);
  }
  // Contacts at (0, 0) and (6, 8) give 5; a single contact gives 0, raised to 1.
  m.spread = std::max(distance / n, 1.0);
  return m;
}

}  // namespace vexa::app
