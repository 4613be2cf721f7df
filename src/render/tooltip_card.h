// The tooltip card: a short text, wrapped, with an optional key label on its last line or a
// line of its own, placed beside the pointer where it rested.
#pragma once

#include <optional>
#include <string_view>

#include "render/overlay_slots.h"
#include "render/popover_placement.h"
#include "render/ui_palette.h"

namespace vexa::render {

// Text wider than this wraps, however wide the window.
inline constexpr std::uint32_t kTooltipColumns = 44;

struct TooltipText {
  std::string_view text;
  std::optional<std::string_view> label;
};

// None for an empty text.
[[nodiscard]] std::optional<OverlayContent> draw_tooltip_card(const UiPalette& palette,
                                                              const TooltipText& tip,
                                                              PopoverPoint pointer,
                                                              const PixelRect& bounds, float font_px,
                                                              const CellMetrics& metrics);

}  // namespace vexa::render
