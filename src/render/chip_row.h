// A row of button chips: the labels laid out on lines of a given width (a chip that does not fit
// starts the next line, one blank column between chips), and each chip drawn as a filled plate
// with a thin border, its label and the underline of its key letter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/overlay_text.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct Chip {
  std::string label;
  std::optional<std::uint64_t> key_position;  // the label's character that carries the key
  bool primary = false;
  bool disabled = false;
  bool hovered = false;
};

struct ChipPlace {
  std::size_t index = 0;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::uint32_t width = 0;  // label + one cell each side
};

[[nodiscard]] std::uint32_t chip_width(const Chip& chip);
// The rectangle grown by `by` on every side (not past 0): where the keyboard frame of a focused
// chip goes, clear of the chip's own border.
[[nodiscard]] PixelRect around(const PixelRect& r, std::uint32_t by);
[[nodiscard]] std::vector<ChipPlace> layout_chips(const std::vector<Chip>& chips,
                                                  std::uint32_t columns);

// The text grid the chips are drawn on.
struct ChipGrid {
  std::uint32_t left = 0;
  std::uint32_t top = 0;  // the top of the chips' first text row
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
};

// Draws the chip at its column on text row `row` of `rows` (relative to the grid's rows), its
// plate and border into `shapes`; the chip's rectangle.
PixelRect draw_chip(const Chip& chip, std::uint32_t column, std::uint32_t row, const ChipGrid& grid,
                    const UiPalette& palette, CellRow& text_row, std::vector<OverlayShape>& shapes);

}  // namespace vexa::render
