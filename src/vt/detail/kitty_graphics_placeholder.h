// kitty_graphics_placeholder: Unicode placeholders. A cell holding U+10EEEE shows part of
// an image with a virtual placement: the foreground colour names the image, the underline
// colour the placement, and up to three combining marks the row, the column and the
// image id's top byte. Marks left out are taken from the placeholder cell to the left.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vt/detail/kitty_graphics.h"

namespace vexa::vt {

inline constexpr char32_t kitty_placeholder = 0x10EEEE;

// The number a row or column mark stands for (its index in the protocol's table of
// combining marks), or none for any other character.
std::optional<std::uint32_t> placeholder_mark_value(char32_t mark);
// The mark for a number; 0 past the table.
char32_t placeholder_mark(std::uint32_t value);

// One placeholder cell of the viewport, as the screen holds it.
struct PlaceholderCell {
  std::int32_t row = 0;  // viewport row
  std::uint32_t col = 0;
  std::uint32_t image_id = 0;      // from the foreground colour (24 bits, or a palette index)
  std::uint32_t placement_id = 0;  // from the underline colour; 0 when it has none
  std::optional<std::uint32_t> mark_row;
  std::optional<std::uint32_t> mark_col;
  std::optional<std::uint32_t> mark_id_byte;
};

// Views for the placeholder cells of a viewport, given in reading order.
std::vector<KittyPlacementView> placeholder_views(const KittyGraphics& graphics,
                                                  std::span<const PlaceholderCell> cells,
                                                  std::uint32_t cell_width,
                                                  std::uint32_t cell_height);

}  // namespace vexa::vt
