/*
 * Lays the find bar out on one row of columns: label, query field, match count, a blank column,
 * then the buttons. The texts are shaped first because their widths decide the field's width and
 * so the bar's. The same column numbers then place both the cells and the pixel rectangles, which
 * keeps the picture and the click targets aligned. find_bar_button_at searches the button
 * rectangles stored in the layout by draw_find_bar.
 */
#include "render/find_bar.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "render/bar_overlay.h"
#include "render/chrome_cells.h"
#include "render/chrome_text.h"
#include "render/hit_rects.h"
#include "render/pixel_math.h"
#include "render/text_field_row.h"

namespace vexa::render {

namespace {

// The columns of the three buttons: each is two columns, its icon in the first.
constexpr std::uint32_t kButtonColumns = 6;
constexpr std::uint32_t kMaxColumns = 56;
constexpr std::uint32_t kMinColumns = 18;
// The order matches the `enabled` array and the button indexes below, so the three have to change
// together.
constexpr std::array<std::string_view, 3> kIcons = {"\u2191", "\u2193", "\u00d7"};

}  // namespace

FindBarLayout draw_find_bar(const FindBarView& view, const UiPalette& palette,
                            const PixelRect& pane, const CellMetrics& metrics, float font_px) {
  FindBarLayout layout;
  const std::uint32_t cw = std::max(metrics.width, 1u);
  const std::uint32_t ch = std::max(metrics.height, 1u);
  layout.cell_width = cw;
  const auto [padx, pady] = bar_padding(metrics);
  const std::uint32_t bar_h = sat_add(ch, 2 * pady);

  // Takes off the bar's padding and one cell on either side. A 400-pixel pane with 10-pixel cells
  // and a padding of 4 leaves 372, hence 37 columns.
  const std::uint32_t spare = sat_sub(pane.width, sat_add(2 * cw, 2 * padx));
  const std::uint32_t avail = spare >= cw ? std::min(spare / cw, kMaxColumns) : 1;

  ChromeTextShaper shaper(palette);
  const ChromeText label = shape_chrome_str(shaper, base::text(base::TextId::Find));
  // A null query counts as empty. An empty query also hides the count, disables both arrows and
  // changes the edge colour.
  const bool empty = view.query == nullptr || base::text_field_len(*view.query) == 0;
  ChromeText count;
  // The leading space separates the count from the field and is part of its measured width.
  if (view.count && !empty) count = shape_chrome_str(shaper, " " + *view.count);
  const std::uint32_t label_w = cells_width(label);
  const std::uint32_t count_w = cells_width(count);
  const std::uint32_t query_w =
      empty ? 0 : cells_width(shape_chrome_str(shaper, base::text_field_text(*view.query)));

  std::uint32_t field_w = 6;
  if (!empty) {
    // What the other parts leave over. With 56 columns, a label of 5 and a count of 6 that is 38,
    // so a 10-cell query gets the 13 it wants. The field never drops under 6 columns, even without
    // room.
    const std::uint32_t room = sat_sub(avail, label_w + count_w + kButtonColumns + 1);
    const std::uint32_t want = query_w + 3 >= 7 ? query_w + 3 : 6;
    field_w = std::min(room >= 7 ? room : 6, want);
  }
  // The lower bound is itself limited to `avail`, because std::clamp must not get a minimum above
  // its maximum.
  const std::uint32_t columns =
      std::clamp(label_w + field_w + count_w + kButtonColumns + 1, std::min(avail, kMinColumns), avail);
  const std::uint32_t bar_w = sat_add(sat_mul(columns, cw), 2 * padx);
  // Placed at the pane's top right, one cell from the right edge and half a row down.
  const PixelRect bar{sat_add(pane.x, sat_sub(pane.width, sat_add(bar_w, cw))),
                      sat_add(pane.y, std::max(ch / 2, 1u)), bar_w, bar_h};

  OverlayContent& content = layout.content;
  start_bar_content(content, bar, metrics, font_px, columns, palette);
  content.edge_color = empty ? palette.outline.rgba : palette.accent.rgba;

  std::vector<OverlayCell> row;
  push_chrome_cells(palette, row, 0, label, palette.text_muted.color.packed, kTextRegular);
  const CellGrid grid{sat_add(bar.x, padx), sat_add(bar.y, pady), cw, ch};
  layout.field = {sat_add(grid.x0, sat_mul(label_w, cw)), grid.y0, sat_mul(field_w, cw), ch};
  std::vector<ColorShape> shapes;
  std::vector<ColorShape> handles;
  TextFieldParams params;
  params.box = layout.field;
  params.first_column = static_cast<std::uint16_t>(label_w);
  params.field = view.query;
  params.focused = true;
  // Without a query object the field still has its rectangle in the layout, but nothing is drawn
  // into it.
  if (view.query != nullptr) {
    draw_text_field_row(palette, row, shapes, handles, shaper, grid, params);
  }
  push_chrome_cells(palette, row, static_cast<std::uint16_t>(label_w + field_w), count,
                    palette.text_muted.color.packed, kTextRegular);

  // The arrows need a query as well as the view's permission; the last button works in either
  // case.
  const std::array<bool, 3> enabled = {!empty && view.up_enabled, !empty && view.down_enabled, true};
  for (std::uint8_t b = 0; b < 3; ++b) {
    const std::uint32_t column = columns - kButtonColumns + 2u * b;
    // The target is the full height of the bar and both columns, larger than the icon it holds.
    const FindBarButton button{
        {sat_add(grid.x0, sat_mul(column, cw)), bar.y, 2 * cw, bar_h}, b, enabled[b]};
    layout.buttons[b] = button;
    // With an empty query the close button looks faint but stays enabled, so it still gets the
    // hover tint.
    const bool faint = !enabled[b] || (b == kFindBarClose && empty);
    if (view.hovered == b && enabled[b]) {
      content.shapes.push_back({button.rect, palette.accent_wash.rgba});
    }
    push_chrome_cells(palette, row, static_cast<std::uint16_t>(column),
                      shape_chrome_str(shaper, kIcons[b]),
                      faint ? palette.text_faint.color.packed : palette.text.color.packed,
                      kTextRegular);
  }
  // Appended after the loop, so the field's shapes follow the hover tint in the list.
  for (const ColorShape& shape : shapes) content.shapes.push_back({shape.rect, shape.color});
  content.text_rows.push_back(std::move(row));
  return layout;
}

std::optional<FindBarButton> find_bar_button_at(const FindBarLayout& layout, float x, float y,
                                                std::uint32_t touch) {
  return bar_button_at(layout.buttons, x, y, touch);
}

}  // namespace vexa::render
