/*
 * Tells a drag from a tap and turns recent movement into a fling distance: push keeps running
 * totals in a short window, and sample_velocity divides their difference by the time they span.
 */
#include "app/dock/drag_gesture.h"

#include <algorithm>
#include <cmath>

namespace vexa::app {

void VelocityWindow::push(float delta, base::Instant at) {
  total += delta;
  samples.push_back({at, total});
  while (!samples.empty() && at - samples.front().at > kSpan) samples.pop_front();
}

std::optional<float> sample_velocity(const VelocityWindow& window, base::Instant now) {
  constexpr base::Duration kFreshness = base::Duration::from_millis(80);
  if (window.samples.empty()) return std::nullopt;
  const VelocityWindow::Sample& newest = window.samples.back();
  const VelocityWindow::Sample& oldest = window.samples.front();
  if (now - newest.at > kFreshness) return std::nullopt;
  // The 16 ms floor keeps a lone sample, or several at one instant, from dividing by zero.
  const double seconds = std::max((newest.at - oldest.at).as_secs_f64(), 0.016);
  // Positions are totals after each movement, so the oldest sample's own delta is left out: eleven
  // 60 px samples over 100 ms count as 600 px.
  const double v = std::clamp((newest.position - oldest.position) / seconds, -6000.0, 6000.0);
  if (!(std::abs(v) > 150.0)) return std::nullopt;
  return static_cast<float>(v * 0.7 * 0.5);
}

DragGesture::Step DragGesture::track(double x, double y) {
  Step step;
  step.dx = x - last_x;
  step.dy = y - last_y;
  last_x = x;
  last_y = y;
  if (dragging) {
    step.state = State::Dragging;
  } else if (std::hypot(x - start_x, y - start_y) < threshold) {
    step.state = State::Below;
  } else {
    dragging = true;
    step.state = State::Crossed;
  }
  return step;
}

}  // namespace vexa::app
