// The parts of the window the docks are laid out in: the platform's content area in the window
// (a phone's system bars and soft keyboard left out), and that less the bottom band the touch
// layout keeps for its key bar. A window that draws its own frame keeps no band above the docks:
// the top docks' strips are its caption.
#pragma once

#include "app/model/app_context.h"
#include "app/model/platform_services.h"
#include "app/model/window_handle.h"
#include "app/model/window_state.h"
#include "render/pixel_math.h"

namespace vexa::app {

[[nodiscard]] render::PixelRect client_content_rect(PlatformServices& platform,
                                                    const WindowState& state);
[[nodiscard]] render::PixelRect docks_area(PlatformServices& platform, WindowHandle& window,
                                           const WindowState& state);
[[nodiscard]] inline render::PixelRect docks_area(AppContext& context) {
  return docks_area(context.platform(), context.window(), context.window_state());
}

}  // namespace vexa::app
