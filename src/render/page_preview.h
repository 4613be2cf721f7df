// Where a page's preview goes: how many rows its area takes above the body, where the picture is
// drawn in it (scaled to fit, never enlarged), and on which of its rows the placeholder stands
// when no picture can be drawn.
#pragma once

#include <cstdint>
#include <optional>

#include "render/pixel_math.h"

namespace vexa::render {

struct PreviewPlace {
  std::uint32_t rows = 0;
  // Relative to the area's top-left corner: x from the content's left edge.
  std::optional<PixelRect> picture;
  std::uint32_t placeholder_row = 0;
};

// `picture_width` and `picture_height` are 0 without a picture; a picture with a side of 0, or
// one that scales to nothing, is not drawn and the placeholder (when there is one) stands in.
[[nodiscard]] PreviewPlace place_preview(std::uint32_t picture_width, std::uint32_t picture_height,
                                         bool placeholder, std::uint32_t content_width,
                                         std::uint32_t available_rows, std::uint32_t cell_height);

}  // namespace vexa::render
