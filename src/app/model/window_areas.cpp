/*
 * Asks the platform for the content area of the client size kept in the window state, and takes
 * the key bar's band off its bottom for the docks when desktop mode is off.
 */
#include "app/model/window_areas.h"

#include <algorithm>
#include <cstdint>

#include "render/key_bar.h"

namespace vexa::app {

render::PixelRect client_content_rect(AppContext& context) {
  const WindowState& state = context.window_state();
  const ContentArea area = context.platform().content_area(state.client_width, state.client_height);
  // A negative origin becomes 0 before the cast; -8 would otherwise turn into 4294967288.
  return {static_cast<std::uint32_t>(std::max(area.x, 0)),
          static_cast<std::uint32_t>(std::max(area.y, 0)), area.width, area.height};
}

render::PixelRect dock_area(AppContext& context) {
  render::PixelRect area = client_content_rect(context);
  const double scale = context.window().scale_factor();
  if (!context.window_state().desktop_mode) {
    // The touch layout keeps the bottom band for the key bar.
    area.height -= render::bottom_band_rect(area, scale).height;
  }
  return area;
}

}  // namespace vexa::app
