/*
 * Computes the distance of each scroll input and the coast that follows it, on a ScrollPhysics
 * record and a time that the caller passes in. feed_scroll_physics returns the distance to scroll
 * now and arms the record by setting sample_window, which the other calls test to tell armed from
 * idle. Once the start delay is over, one step_scroll_physics call switches to coasting, and later
 * ones return distances while the velocity decays. A velocity under the stop speed makes the
 * record idle again.
 */
#include "app/input/scroll_physics.h"

#include <algorithm>
#include <cmath>

namespace vexa::app {

namespace {

// Tuning per kind of input.
struct Tuning {
  double g0, g1;  // input and coast gains
  double p;       // decay base
  double q;       // smoothing base
  double s0, s1;  // stop and top speeds
  std::int64_t t1, t2;  // start delay and sample window, nanoseconds
  double wa, wb;  // weights of distance and rate in the intensity
};

constexpr Tuning kPixelsTouch{2.15, 1.22, 0.84, 0.34, 1.2, 42.0, 12'000'000, 110'000'000, 0.35, 0.65};
constexpr Tuning kPixels{1.16, 1.34, 0.87, 0.3, 1.3, 28.0, 24'000'000, 130'000'000, 0.35, 0.65};
constexpr Tuning kLinesTouch{1.42, 1.4, 0.85, 0.25, 1.1, 28.0, 30'000'000, 145'000'000, 0.65, 0.35};
constexpr Tuning kLines{1.52, 1.46, 0.85, 0.24, 1.0, 32.0, 34'000'000, 150'000'000, 0.65, 0.35};
constexpr double kPhaseFactor[] = {0.92, 1.0, 1.08, 0.75};

double lerp(double lo, double hi, double w) { return lo + (hi - lo) * w; }

// Zero when to is earlier.
double seconds_between(base::Instant from, base::Instant to) { return (to - from).as_secs_f64(); }

// The product must not be negative, as it is cast to unsigned; with w in 0 to 1 the callers'
// factors stay between 0.65 and 1.15.
base::Duration nanos_times(std::int64_t nanos, double factor) {
  return base::Duration::from_nanos(static_cast<std::uint64_t>(std::llround(double(nanos) * factor)));
}

// Leaves line_remainder alone, so a coast that runs out keeps its fraction of a line;
// reset_scroll_physics clears that as well.
void make_idle(ScrollPhysics& physics) {
  physics.last_input.reset();
  physics.input_at.reset();
  physics.last_step.reset();
  physics.sample_window.reset();
  physics.velocity = 0;
  physics.coasting = false;
  physics.start_at_once = false;
  physics.source = 2;
}

std::optional<base::Instant> coast_start(const ScrollPhysics& physics) {
  if (!physics.input_at) return std::nullopt;
  return physics.start_at_once ? *physics.input_at : *physics.input_at + physics.start_delay;
}

}  // namespace

double feed_scroll_physics(ScrollPhysics& physics, const ScrollInput& input, base::Instant now) {
  const Tuning& row = input.pixels ? (input.touch ? kPixelsTouch : kPixels)
                                   : (input.touch ? kLinesTouch : kLines);
  const double cell = std::max<std::uint32_t>(input.cell_height, 1);
  double lines = 0;
  if (input.pixels) {
    lines = -input.amount / cell;
    if (input.touch) {
      const double reach = std::max<double>(cell, input.pane_height);
      // The factor runs from 1.55 for a tiny move to 4.4 for one as long as the pane. With 16 px
      // cells and a 384 px pane, 96 px is 6 lines, the root of 0.25 is 0.5, and the factor 2.975
      // makes it 17.85 lines.
      lines *= std::sqrt(std::min(1.0, std::abs(input.amount) / reach)) * (4.4 - 1.55) + 1.55;
    }
  } else {
    lines = input.amount * -3.0;
  }
  double rate = 16;
  if (physics.last_input) {
    const double dt = seconds_between(*physics.last_input, now);
    // Inputs per second, held to 4 to 120 and then lowered by 8: 20 ms apart gives 50 - 8 = 42.
    // The floor on dt avoids a division by zero for two inputs at one instant.
    rate = std::min(120.0, std::max(4.0, 1.0 / std::max(dt, 1.0 / 240))) - 8;
  }
  // Phases above 3 count as cancelled, which keeps the index inside the table.
  const double phase = kPhaseFactor[std::min<std::uint8_t>(input.phase, 3)];
  // The intensity, 0 to 1, that places each tuned value between its two ends. A first wheel notch
  // has 3 lines and rate 16: 0.65 x 0.416 + 0.35 x 0.195 = 0.339, so the gain is 1.522 and the
  // distance 4.567 lines.
  const double w = std::clamp(
      (row.wa * std::clamp((std::abs(lines) - 0.15) / 6.85, 0.0, 1.0) +
       row.wb * std::clamp(rate / 82, 0.0, 1.0)) * phase,
      0.0, 1.0);

  const std::optional<base::Instant> previous = physics.last_input;
  // A stronger input waits less and coasts faster and longer; for that single notch the delay is
  // 34 ms x 0.98, about 33 ms.
  physics.start_delay = nanos_times(row.t1, 1.15 - 0.5 * w);
  const base::Duration window = nanos_times(row.t2, 1.1 - 0.32 * w);
  physics.decay = std::clamp(lerp(row.p - 0.05, row.p + 0.04, w), 0.72, 0.95);
  physics.smoothing = std::clamp(lerp(0.82 * row.q, 1.28 * row.q, w), 0.1, 0.6);
  physics.input_gain = lerp(0.9 * row.g0, 1.2 * row.g0, w);
  physics.coast_gain = lerp(0.86 * row.g1, 1.16 * row.g1, w);
  physics.stop_speed = std::max(0.35, lerp(1.25 * row.s0, 0.72 * row.s0, w));
  physics.max_speed = std::max(1.0, lerp(0.78 * row.s1, 1.08 * row.s1, w));
  physics.start_at_once = input.phase >= 2;
  // New input stops a running coast, but its velocity remains and is blended with the new sample
  // below.
  physics.coasting = false;
  physics.input_at = now;
  physics.last_step = now;
  physics.source = input.touch ? 1 : 0;
  physics.sample_window = window;

  const double distance = lines * physics.input_gain;
  double sample = 0;
  if (previous) {
    const double dt = seconds_between(*previous, now);
    // At the same instant or past the window the sample stays 0, so the blend below just shrinks
    // the old velocity.
    if (dt > 0 && dt <= window.as_secs_f64()) sample = distance / dt;
  } else {
    sample = distance / window.as_secs_f64();
  }
  const double old = physics.velocity;
  const double next = (old == 0 || sample * old < 0)
                          ? sample
                          : physics.smoothing * sample + (1 - physics.smoothing) * old;
  // The single notch gives 4.567 / 0.1487 = 30.7 lines per second, held here to 28.2; the returned
  // distance is not affected.
  physics.velocity = std::clamp(next, -physics.max_speed, physics.max_speed);
  physics.last_input = now;
  return distance;
}

ScrollStep step_scroll_physics(ScrollPhysics& physics, base::Instant now) {
  if (!physics.sample_window) return {};
  if (physics.coasting) {
    const base::Instant previous = physics.last_step.value_or(now);
    const double dt = seconds_between(previous, now);
    physics.last_step = now;
    if (dt <= 0) return {};
    const double distance = physics.coast_gain * dt * physics.velocity;
    // The exponent ties the decay to time, not to the number of steps: a 32 ms step applies the
    // factor twice. The distance above uses the speed before the decay, so the step that ends the
    // coast still moves.
    physics.velocity *= std::pow(physics.decay, dt / 0.016);
    if (std::abs(physics.velocity) < physics.stop_speed) make_idle(physics);
    return {true, distance};
  }
  const std::optional<base::Instant> start = coast_start(physics);
  if (!start || now < *start) return {};
  if (std::abs(physics.velocity) < physics.stop_speed) {
    reset_scroll_physics(physics);
    return {};
  }
  // This step moves nothing; it sets last_step so that the first coasting distance does not
  // include the start delay.
  physics.coasting = true;
  physics.last_step = now;
  return {};
}

void reset_scroll_physics(ScrollPhysics& physics) {
  make_idle(physics);
  physics.line_remainder = 0;
}

bool release_scroll_physics(ScrollPhysics& physics, base::Instant now) {
  if (!physics.sample_window) return false;
  physics.start_at_once = true;
  physics.input_at = now;
  physics.last_step = now;
  return true;
}

std::optional<base::Instant> scroll_physics_deadline(const ScrollPhysics& physics) {
  if (!physics.sample_window) return std::nullopt;
  if (physics.coasting) return physics.last_step.value_or(base::Instant{}) + base::Duration::from_millis(16);
  // A step would just reset a record this slow, so no tick is asked for.
  if (std::abs(physics.velocity) < physics.stop_speed) return std::nullopt;
  return coast_start(physics);
}

}  // namespace vexa::app
