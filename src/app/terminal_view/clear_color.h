// The colour a frame is cleared to: the terminal background of the palette.
#pragma once

#include "render/backend_types.h"
#include "render/ui_palette.h"

namespace vexa::app {

inline render::ClearColor clear_color(const render::UiPalette& palette) {
  const terminal::Rgb8 background = palette.terminal.background;
  return {background.r / 255.0, background.g / 255.0, background.b / 255.0, 1.0};
}

}  // namespace vexa::app
