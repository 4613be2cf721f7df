// The caption band of a window that draws its own frame, over a split dock root: the chrome's
// hit test gives it to the first dock as its caption, so a press there moves the window and a
// second press soon after toggles it maximised.
#include "app/app.h"

namespace vexa::app {

std::optional<render::PixelRect> App::caption_band_rect() const {
  if (!caption_band_shown()) return std::nullopt;
  const render::PixelRect below = content_rect();
  render::PixelRect area = client_content_rect();
  area.height = below.y > area.y ? below.y - area.y : 0;
  return area;
}

}  // namespace vexa::app
