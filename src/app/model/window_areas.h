// The window's areas as the platform reports them: its whole content area, and the part of it
// the docks share (the touch layout keeps the bottom band for the key bar). Features that place
// overlays read them from the shared context.
#pragma once

#include "app/model/app_context.h"
#include "render/renderer.h"

namespace vexa::app {

[[nodiscard]] render::PixelRect client_content_rect(AppContext& context);
[[nodiscard]] render::PixelRect dock_area(AppContext& context);

}  // namespace vexa::app
