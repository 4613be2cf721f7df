// Shaped interface text into an overlay text row: each chrome cell becomes one drawn cell with
// its column, width, colour and text style.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/chrome_text.h"
#include "render/overlay_slots.h"
#include "render/ui_palette.h"

namespace vexa::render {

// Text styles of a drawn cell.
inline constexpr std::uint8_t kTextRegular = 0;
inline constexpr std::uint8_t kTextBold = 1;
inline constexpr std::uint8_t kTextItalic = 2;

// Accent cells take the accent text colour, emphasis cells are italic and strong ones bold;
// the others take `color` and `default_style`. Columns advance by max(width, 1) and stay at
// 65,535 once there. The next free column.
std::uint16_t push_chrome_cells(const UiPalette& palette, std::vector<OverlayCell>& row,
                                std::uint16_t column, std::span<const ChromeCell> cells,
                                std::uint32_t color, std::uint8_t default_style);

// The texts of the row's cells at or right of the column, in order.
[[nodiscard]] std::string row_text_from(std::span<const OverlayCell> row, std::uint16_t column);

}  // namespace vexa::render
