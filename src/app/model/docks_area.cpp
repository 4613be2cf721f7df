/*
 * Turns the platform's content area into the rectangle the docks are laid out in; docks_area
 * starts from client_content_rect and shortens it outside desktop mode.
 */
#include "app/model/docks_area.h"

#include <algorithm>
#include <cstdint>

#include "render/key_bar.h"

namespace vexa::app {

render::PixelRect client_content_rect(PlatformServices& platform, const WindowState& state) {
  const ContentArea area = platform.content_area(state.client_width, state.client_height);
  // A negative x or y would wrap to a huge number in the unsigned cast, so it is raised to 0
  // first.
  return {static_cast<std::uint32_t>(std::max(area.x, 0)),
          static_cast<std::uint32_t>(std::max(area.y, 0)), area.width, area.height};
}

render::PixelRect docks_area(PlatformServices& platform, WindowHandle& window,
                             const WindowState& state) {
  render::PixelRect area = client_content_rect(platform, state);
  if (!state.desktop_mode) {
    // The touch layout keeps the bottom band for the key bar.
    area.height -= render::bottom_band_rect(area, window.scale_factor()).height;
  }
  return area;
}

}  // namespace vexa::app
