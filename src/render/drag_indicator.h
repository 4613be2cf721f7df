// The landing of a tab drag: where it is drawn now and how opaque. It glides from target to
// target and fades in when a drag first finds one and out when it leaves them all; it is
// evaluated at the frame's instant, never stepped.
#pragma once

#include <cstdint>

#include "render/pixel_math.h"
#include "render/scene.h"
#include "render/transition.h"

namespace vexa::render {

struct DragIndicator {
  static constexpr base::Duration kGlide = base::Duration::from_millis(180);
  static constexpr base::Duration kFadeOut = base::Duration::from_millis(130);

  TransitionVec4 rect;
  TransitionF32 opacity;
  // 0 a landing area, 1 an insertion marker.
  std::uint32_t kind = 0;
  PixelRect target;

  // Fading in at the target.
  static DragIndicator appear(std::uint32_t kind, const PixelRect& target, base::Instant now);
  // Glides from where it is when the kind is the same and it is still seen; else jumps.
  void retarget(std::uint32_t kind, const PixelRect& target, base::Instant now);
  void fade_out(base::Instant now);
  bool is_animating(base::Instant now) const;
  // Maps the landing drawn at `target` onto the current rectangle.
  Transform transform(base::Instant now) const;
};

}  // namespace vexa::render
