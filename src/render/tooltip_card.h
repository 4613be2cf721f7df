// The tooltip card: a short text, wrapped, with an optional key label on its last line or a
// line of its own, placed beside the pointer where it rested.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "render/overlay_slots.h"
#include "render/popover_placement.h"
#include "render/ui_palette.h"

namespace vexa::render {

// Text wider than this wraps, however wide the window.
inline constexpr std::uint32_t kTooltipColumns = 44;

// How a card's further line is coloured.
enum class TooltipInk : std::uint8_t { Muted = 0, Accent = 1, Danger = 2 };

struct TooltipLine {
  std::string text;
  TooltipInk ink = TooltipInk::Muted;
  friend bool operator==(const TooltipLine&, const TooltipLine&) = default;
};

struct TooltipText {
  std::string_view text;
  std::optional<std::string_view> label;
  // Lines under the text (a session's state, folder and progress), each wrapped on its own.
  std::span<const TooltipLine> lines;
};

// None for an empty text.
[[nodiscard]] std::optional<OverlayContent> draw_tooltip_card(const UiPalette& palette,
                                                              const TooltipText& tip,
                                                              PopoverPoint pointer,
                                                              const PixelRect& bounds, float font_px,
                                                              const CellMetrics& metrics);

}  // namespace vexa::render
