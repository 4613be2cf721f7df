// The dragged tab's ghost: its title, centred and shortened from the front, on a plate that
// follows the pointer; and the width a tab title's label box takes.
#pragma once

#include <cstdint>
#include <string_view>

#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

// The label's cells (at most 36 on the desktop, else 30) plus one cell each side, in pixels,
// raised to `minimum` and kept within max(`maximum`, 1).
[[nodiscard]] std::uint32_t label_width(const UiPalette& palette, std::string_view text,
                                        std::uint32_t minimum, std::uint32_t maximum,
                                        std::uint32_t cell_width);

// The ghost's content over `rect`: one row, the text centred in all columns but the outer two.
[[nodiscard]] OverlayContent centered_label_overlay(const UiPalette& palette, std::string_view text,
                                                    const PixelRect& rect, float font_px,
                                                    const CellMetrics& metrics);

}  // namespace vexa::render
