// The default desktop palette, built once for the tests that draw with it.
#pragma once

#include "render/ui_palette.h"

namespace vexa::render::testing {

inline const UiPalette& test_palette() {
  static const UiPalette palette = build_ui_palette(AppearanceSettings::defaults(true), true);
  return palette;
}

}  // namespace vexa::render::testing
