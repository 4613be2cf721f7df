// One-row bars drawn as overlay content (the find bar, the browser bar): their paddings around
// the row of cells, and the content's frame, grid and colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/hit_rects.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct BarPadding {
  std::uint32_t x = 4;
  std::uint32_t y = 2;
};
[[nodiscard]] BarPadding bar_padding(const CellMetrics& metrics);

// The content's rectangle, clip, cell grid of `columns` cells in one row inside the padding,
// and the raised surface; the edge colour is the caller's.
void start_bar_content(OverlayContent& content, const PixelRect& bar, const CellMetrics& metrics,
                       float font_px, std::uint32_t columns, const UiPalette& palette);

// The button (any record with a `rect`) under a window point, disabled ones too; `touch`
// grows each rectangle about its centre to at least that size.
template <class Button, std::size_t N>
[[nodiscard]] std::optional<Button> bar_button_at(const std::array<Button, N>& buttons, float x, float y,
                                                  std::uint32_t touch) {
  std::array<HitRect, N> entries{};
  for (std::size_t i = 0; i < N; ++i) entries[i] = {buttons[i].rect, i};
  const auto hit = exact_then_grown(entries, touch, x, y);
  if (!hit) return std::nullopt;
  return buttons[*hit];
}

}  // namespace vexa::render
