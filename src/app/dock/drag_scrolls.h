// The finger drag of a dialog's body, the current page's body or the open menu: the list
// follows the finger, past its ends with the rubber band, and on release flings on by the
// drag's velocity or springs back from the overscroll.
#pragma once

#include <cstdint>
#include <optional>

#include "app/dock/drag_gesture.h"
#include "base/clock.h"

namespace vexa::app {

enum class DragScrollTarget : std::uint8_t { Dialog, Page, Menu };

struct DragScrolls {
  // A released drag flings over this long; an overscroll springs back over the shorter time.
  static constexpr base::Duration kFling = base::Duration::from_millis(700);
  static constexpr base::Duration kRelax = base::Duration::from_millis(160);
  // A wheel notch's glide.
  static constexpr base::Duration kNotch = base::Duration::from_millis(160);

  DragScrollTarget target = DragScrollTarget::Dialog;
  std::uint64_t page = 0;  // the page record's serial, for a page
  std::optional<DragGesture> gesture;
};

}  // namespace vexa::app
