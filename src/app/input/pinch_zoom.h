// PinchZoom: a two-finger pinch's zoom records as the size they ask for. Each record's spread
// ratio multiplies the ratio still pending; the size asked for is the current one by that ratio,
// and the ratio starts again at 1 once a size was taken (or the pinch ended), so a step too
// small to change the size adds up with the next instead of being lost.
#pragma once

#include <optional>

#include "app/model/window_event.h"

namespace vexa::app {

class PinchZoom {
 public:
  // The size a zoom record asks for, from the current size; none for a record that asks for
  // none (a begin, an end, a ratio that is not a positive number).
  std::optional<float> feed(const GestureRecord& record, float current);
  // The size asked for was taken, or could not be: what is pending is spent.
  void settle() { pending_ = 1.0; }

 private:
  double pending_ = 1.0;
};

}  // namespace vexa::app
