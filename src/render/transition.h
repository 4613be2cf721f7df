// Transition: an animated value of one, two or four floats, evaluated at any instant of the
// application clock. Nothing ticks it: whoever draws asks for the value at the frame's instant,
// and whoever schedules frames asks whether it still runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "base/ease.h"

namespace vexa::render {

using Vec2 = std::array<float, 2>;
using Vec4 = std::array<float, 4>;  // rectangles (x, y, width, height) and RGBA colours

template <class T>
struct Transition {
  base::Duration duration;
  // Progress accumulated while running earlier, so that a paused transition resumes.
  base::Duration carried;
  // The start of the current run; absent while paused or never started.
  std::optional<base::Instant> start;
  T from{};
  T to{};
  base::Easing easing = base::Easing::Linear;

  // Holds v at every instant.
  static Transition settled(T v) {
    return Transition{{}, {}, std::nullopt, v, v, base::Easing::Linear};
  }
  static Transition running(T from, T to, base::Duration duration, base::Instant at,
                            base::Easing easing) {
    return Transition{duration, {}, at, from, to, easing};
  }

  T value(base::Instant now) const;
  bool is_running(base::Instant now) const;

  // A new run from the value at `now` towards `target`.
  void retarget(T target, base::Duration length, base::Instant now, base::Easing easing) {
    *this = running(value(now), target, length, now, easing);
  }

  friend bool operator==(const Transition&, const Transition&) = default;
};

namespace detail {

inline float lerp(float a, float b, float k) { return a + (b - a) * k; }

template <size_t N>
std::array<float, N> lerp(const std::array<float, N>& a, const std::array<float, N>& b,
                          float k) {
  std::array<float, N> out;
  for (size_t i = 0; i < N; ++i) out[i] = a[i] + (b[i] - a[i]) * k;
  return out;
}

inline base::Duration elapsed(const base::Duration& carried,
                              const std::optional<base::Instant>& start, base::Instant now) {
  return start ? carried + (now - *start) : carried;
}

inline float seconds_f32(const base::Duration& d) {
  return static_cast<float>(d.seconds) + static_cast<float>(d.nanos) / 1e9f;
}

}  // namespace detail

template <class T>
T Transition<T>::value(base::Instant now) const {
  if (duration == base::Duration{}) return to;
  const base::Duration run = std::min(detail::elapsed(carried, start, now), duration);
  const float t = detail::seconds_f32(run) / detail::seconds_f32(duration);
  return detail::lerp(from, to, base::ease(easing, t));
}

template <class T>
bool Transition<T>::is_running(base::Instant now) const {
  if (!start) return false;
  return detail::elapsed(carried, start, now) < duration;
}

using TransitionF32 = Transition<float>;
using TransitionVec2 = Transition<Vec2>;
using TransitionVec4 = Transition<Vec4>;

}  // namespace vexa::render
