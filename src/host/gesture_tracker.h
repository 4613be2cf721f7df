// GestureTracker: turns touch contacts into two-finger pan and zoom records. Amounts are
// relative to the previous record, so a finger added or lifted re-bases the centroid and the
// spread without a jump. A touchpad's pinch gives the same zoom records, so it zooms as two
// fingers on the screen do. UI thread only.
#pragma once

#include "app/model/window_event.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vexa::host {

class GestureTracker {
 public:
  using Records = std::vector<app::GestureRecord>;

  Records contact_down(uint64_t id, app::PointPx position);
  Records contact_moved(uint64_t id, app::PointPx position);
  Records contact_up(uint64_t id, bool cancelled);
  // Focus went: every contact ends and a running gesture is cancelled.
  Records clear_contacts();
  // A touchpad pinch's step: its phase (Began, Changed, Ended or Cancelled) and its scale since
  // it began.
  Records touchpad_pinch(app::GesturePhase phase, double scale);

 private:
  Records after_change(bool lifted, bool cancelled);
  Records begin();
  Records end(app::GesturePhase phase);
  void store_metrics();

  std::map<uint64_t, app::PointPx> contacts_;
  bool active_ = false;
  app::PointPx centroid_;
  double spread_ = 1;
  // The touchpad pinch under way, and its scale at the last record.
  bool pinching_ = false;
  double pinch_scale_ = 1;
};

}  // namespace vexa::host
