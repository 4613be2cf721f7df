// The caption band of a window that draws its own frame, over a split dock root: a press there
// moves the window, and a second press soon after toggles it maximised.
#include "app/app.h"
#include "render/hit_rects.h"

namespace vexa::app {

namespace {

constexpr base::Duration kCaptionDoublePress = base::Duration::from_millis(500);

}  // namespace

std::optional<render::PixelRect> App::caption_band_rect() const {
  if (!caption_band_shown()) return std::nullopt;
  const render::PixelRect below = content_rect();
  render::PixelRect area = client_content_rect();
  area.height = below.y > area.y ? below.y - area.y : 0;
  return area;
}

std::optional<bool> App::caption_pointer(const PointerSample::Pointer& pointer) {
  if (pointer.action != PointerAction::Pressed || pointer.button.code != 0 || !pointer.position) {
    return std::nullopt;
  }
  const std::optional<render::PixelRect> band = caption_band_rect();
  if (!band || !render::rect_contains(*band, static_cast<float>(pointer.position->x),
                                      static_cast<float>(pointer.position->y))) {
    return std::nullopt;
  }
  // The window's edges resize it.
  if (window_edge_at(static_cast<float>(pointer.position->x),
                     static_cast<float>(pointer.position->y)) != 255) {
    return std::nullopt;
  }
  const base::Instant now = base::clock_now(clock_);
  const std::optional<base::Instant> before = std::exchange(caption_pressed_at_, now);
  if (before && now - *before <= kCaptionDoublePress) {
    caption_pressed_at_.reset();
    window_->set_maximized(!window_->is_maximized());
  } else {
    window_->begin_move_drag();
  }
  return true;
}

}  // namespace vexa::app
