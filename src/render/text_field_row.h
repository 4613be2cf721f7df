// Single-line text fields drawn into a text row: the visible part of the text (or the
// placeholder, or bullets for a masked field), the selection plate, the caret and the touch
// handles; and the field's column under a point.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text_field.h"
#include "render/button_chips.h"
#include "render/chrome_text.h"
#include "render/overlay_slots.h"
#include "render/shape_tessellation.h"

namespace vexa::render {

struct TextFieldParams {
  PixelRect box;
  std::uint16_t first_column = 0;  // the row column of the box's left edge
  std::string_view placeholder;
  const base::TextField* field = nullptr;
  bool masked = false;
  bool focused = false;
};

// The field's cells go into `row`, its plates and caret into `shapes`, its handles into
// `handles`. The text starts a column in from the box and the last column stays free.
void draw_text_field_row(const UiPalette& palette, std::vector<OverlayCell>& row,
                         std::vector<ColorShape>& shapes, std::vector<ColorShape>& handles,
                         ChromeTextShaper& shaper, const CellGrid& grid,
                         const TextFieldParams& params);

// A plate in the selection colour (ringed in the accent when asked) and an outline.
void push_field_frame(std::vector<ColorShape>& shapes, const PixelRect& rect, bool fill,
                      bool ring, bool outline, std::uint32_t stroke, const UiPalette& palette);

struct FieldColumn {
  std::uint32_t visible = 1;
  std::uint32_t nearest = 0;    // the boundary nearest the point, at most `visible`
  std::uint32_t truncated = 0;  // the column under the point, at most visible - 1
  friend bool operator==(const FieldColumn&, const FieldColumn&) = default;
};
[[nodiscard]] FieldColumn column_at_x(const PixelRect& box, std::uint32_t cell_width, float x);

}  // namespace vexa::render
