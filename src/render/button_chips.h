// Button chips and colour spans: the one rule that places a button's chip on the text grid, and
// the builders that turn button rows, tab-strip segments, styled text ranges and selections into
// coloured rectangles, hit rectangles and vertices. Pages, dialogs and overlays draw with them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/backend_types.h"
#include "render/list_view.h"
#include "render/ui_palette.h"

namespace vexa::render {

struct CellGrid {
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t cell_width = 1;
  std::uint32_t cell_height = 1;
};

struct ButtonPlace {
  std::uint64_t key = 0;
  std::uint16_t row = 0;  // button rows are two text rows apart
  std::uint16_t column = 0;
  std::uint16_t span = 0;
  bool primary = false;   // a primary, enabled button
};

struct ButtonLook {
  bool primary = false;
  bool disabled = false;
  bool danger = false;
};

// Spans on the ground layer are drawn under those on the fill layer.
inline constexpr std::uint8_t kFillLayer = 0;
inline constexpr std::uint8_t kGroundLayer = 1;

struct ColorSpan {
  PixelRect rect;
  Rgba color;
  std::uint8_t style = 2;
  bool pressed = false;
  std::uint8_t layer = kFillLayer;
  friend bool operator==(const ColorSpan&, const ColorSpan&) = default;
};

// The chip of a button: its cells, a third of a cell above and below its text row.
[[nodiscard]] PixelRect chip_rect(const ButtonPlace& place, const CellGrid& grid,
                                  std::uint16_t base);
[[nodiscard]] std::vector<HitRect> chip_rects(std::span<const ButtonPlace> places,
                                              const CellGrid& grid, std::uint16_t base);

// The selected segment in accent tint, the keyboard-focused one raised; primary buttons never.
// `buttons` is indexed by each place's key.
[[nodiscard]] std::vector<ColorSpan> tab_strip_highlight(std::span<const ButtonPlace> places,
                                                         std::span<const ButtonLook> buttons,
                                                         const CellGrid& grid, std::uint16_t base,
                                                         std::optional<std::uint64_t> selected,
                                                         std::optional<std::uint64_t> focused,
                                                         const UiPalette& palette);

struct ButtonRowStyle {
  bool flat = false;  // idle buttons draw nothing
  std::uint32_t border_width = 1;
  Rgba border;
};

// Per button its border edges (top, bottom, left, right) and its fill.
[[nodiscard]] std::vector<ColorSpan> button_row_spans(std::span<const ButtonPlace> places,
                                                      std::optional<std::uint64_t> pressed,
                                                      std::optional<std::uint64_t> focused,
                                                      const CellGrid& grid, std::uint16_t base,
                                                      const ButtonRowStyle& style,
                                                      const UiPalette& palette);

struct StyleRange {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint8_t style = 0;  // 0..3
};

// One span per range of the wanted style; rows count from `first_row`.
[[nodiscard]] std::vector<ColorSpan> styled_range_spans(
    std::span<const std::vector<StyleRange>> rows, std::uint8_t wanted, const CellGrid& grid,
    std::uint32_t first_row, std::uint32_t y_offset, std::uint32_t height, Rgba color);

struct SelectionEnd {
  std::uint32_t row = 0;
  std::uint16_t column = 0;
  friend auto operator<=>(const SelectionEnd&, const SelectionEnd&) = default;
};

// One span per row holding selected cells; the ends may come in either order.
[[nodiscard]] std::vector<ColorSpan> selection_spans(std::span<const std::uint16_t> row_lengths,
                                                     std::uint32_t first_row, SelectionEnd a,
                                                     SelectionEnd b, const CellGrid& grid,
                                                     Rgba color);

// Six vertices per span.
void push_span_vertices(std::vector<ColorVertex>& out, std::span<const ColorSpan> spans);

}  // namespace vexa::render
