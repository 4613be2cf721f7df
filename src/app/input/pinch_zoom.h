// PinchZoom: a two-finger pinch's zoom records as the size they ask for. Each record's spread
// ratio multiplies the ratio still pending; the size asked for is the current one by that ratio,
// and the ratio starts again at 1 once a size was taken (or the pinch ended), so a step too
// small to change the size adds up with the next instead of being lost. A pinch first has to
// spread past its threshold: until then nothing is asked, and what it took to pass is absorbed,
// so fingers that only land do not zoom.
//
// PagePinch: the same records as steps of a page's zoom level (the spread ratio less one),
// past the same threshold, each step at most a quarter either way.
#pragma once

#include <optional>

#include "app/model/window_event.h"

namespace vexa::app {

// The spread a pinch passes before it zooms: phones absorb a small one, the desktop none.
[[nodiscard]] constexpr double pinch_threshold(bool desktop_mode) {
  return desktop_mode ? 0.0 : 0.04;
}

class PinchZoom {
 public:
  // The size a zoom record asks for, from the current size; none for a record that asks for
  // none (a begin, an end, a ratio that is not a positive number, a spread short of the
  // threshold).
  std::optional<float> feed(const GestureRecord& record, float current, double threshold);
  // The size asked for was taken, or could not be: what is pending is spent.
  void settle() { pending_ = 1.0; }

 private:
  double pending_ = 1.0;
  bool engaged_ = false;
};

class PagePinch {
 public:
  // The zoom level step a record asks for; none for a begin, an end, a change that is not a
  // number or one still short of the threshold.
  std::optional<double> step(const GestureRecord& record, double threshold);

 private:
  double pending_ = 0.0;
  bool engaged_ = false;
};

}  // namespace vexa::app
