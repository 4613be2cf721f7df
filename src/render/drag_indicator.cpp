// The drag landing's animation.
#include "render/drag_indicator.h"

#include <algorithm>

namespace vexa::render {
namespace {

// The order x, y, width, height is what transform() relies on when it indexes the vector.
Vec4 vec(const PixelRect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
          static_cast<float>(r.height)};
}

}  // namespace

DragIndicator DragIndicator::appear(std::uint32_t kind, const PixelRect& target,
                                    base::Instant now) {
  // The rectangle is settled at once, so only the opacity moves.
  return {TransitionVec4::settled(vec(target)),
          TransitionF32::running(0.0f, 1.0f, kGlide, now, base::Easing::QuadraticOut), kind,
          target};
}

void DragIndicator::retarget(std::uint32_t next_kind, const PixelRect& next, base::Instant now) {
  // A landing in the middle of fading out also passes this test, so it turns back towards full
  // opacity without a restart from zero.
  if (next_kind == kind && opacity.value(now) > 0.0f) {
    rect.retarget(vec(next), kGlide, now, base::Easing::QuadraticOut);
    opacity.retarget(1.0f, kGlide, now, base::Easing::QuadraticOut);
  } else {
    rect = TransitionVec4::settled(vec(next));
    opacity = TransitionF32::running(0.0f, 1.0f, kGlide, now, base::Easing::QuadraticOut);
  }
  // Set after the comparison, which needs the old kind. `target` changes at once while `rect`
  // still glides, because transform() starts from the new target.
  kind = next_kind;
  target = next;
}

void DragIndicator::fade_out(base::Instant now) {
  opacity.retarget(0.0f, kFadeOut, now, base::Easing::SqrtIn);
}

bool DragIndicator::is_animating(base::Instant now) const {
  return rect.is_running(now) || opacity.is_running(now);
}

Transform DragIndicator::transform(base::Instant now) const {
  const Vec4 at = rect.value(now);
  const auto f = [](std::uint32_t v) { return static_cast<float>(std::max<std::uint32_t>(v, 1)); };
  // With a target at x 100, 200 wide, and a current rectangle at 50, 100 wide, the scale is 0.5
  // and the offset 50 - 0.5 * 100 = 0, so 100 maps to 50 and 300 to 150.
  const float sx = at[2] / f(target.width);
  const float sy = at[3] / f(target.height);
  return {at[0] - sx * static_cast<float>(target.x), at[1] - sy * static_cast<float>(target.y), sx,
          sy, std::clamp(opacity.value(now), 0.0f, 1.0f)};
}

}  // namespace vexa::render
