// AppParts: what start-up builds the App from.
#pragma once

#include <memory>

#include "app/model/font_sizes.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/app_event.h"
#include "app/model/platform_services.h"
#include "app/model/settings.h"
#include "app/model/window_handle.h"
#include "base/clock.h"
#include "render/renderer.h"

namespace vexa::app {

struct AppParts {
  base::Clock clock;
  AppEventSender sender;
  std::shared_ptr<WindowHandle> window;
  std::unique_ptr<PlatformServices> platform;
  // The shortcut keys: the defaults of the platform's keyboard style with the settings' overrides.
  ShortcutBindings shortcuts{KeyboardStyle::Standard, false};
  // None only in tests that need no drawing.
  std::unique_ptr<render::Renderer> renderer;
  Settings settings = Settings::defaults(true);
  render::UiPalette palette;
  FontSizes fonts;
};

}  // namespace vexa::app
