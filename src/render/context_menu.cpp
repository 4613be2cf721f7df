/*
 * Measures the rows in cells, gives each a half-row position, picks a side of the anchor and then
 * fills the overlays. Widths come first because the panel's size decides where it fits. The same
 * position list then places the text, the item rectangles and the highlight, so a change to the
 * spacing has to go through it to keep drawing and hit testing in step. item_at later searches the
 * item rectangles stored here.
 */
#include "render/context_menu.h"

#include <algorithm>

#include "render/overlay_math.h"
#include "render/overlay_text.h"

namespace vexa::render {
namespace {

constexpr std::uint32_t kMinColumns = 16;
constexpr std::uint32_t kMaxColumns = 48;

}  // namespace

ContextMenu draw_context_menu(const ContextMenuModel& model, const UiPalette& palette,
                              const PixelRect& anchor, const PixelRect& window, float font_px,
                              const CellMetrics& metrics) {
  ContextMenu out;
  // Cell sizes are raised to 1 because the column count divides by the width, and a zero height
  // would collapse the rows.
  const std::uint32_t cw = std::max<std::uint32_t>(metrics.width, 1);
  const std::uint32_t ch = std::max<std::uint32_t>(metrics.height, 1);
  const std::uint32_t half = std::max<std::uint32_t>(ch / 2, 1);
  const std::uint32_t rule = overlay_stroke(cw);
  const std::uint32_t inset = rule + half / 4;
  // One cell stays free on either side: a 120-pixel window with 10-pixel cells gives (120 - 20) /
  // 10 = 10 columns. Below three cells the subtraction could wrap, so one column is used.
  const std::uint32_t limit = window.width < 3 * cw
                                  ? 1
                                  : std::clamp<std::uint32_t>((window.width - 2 * cw) / cw, 1, kMaxColumns);
  // The two columns taken off are the blank ones at the row's ends; raising the limit to 3 first
  // leaves at least one column for text.
  const std::uint32_t label_limit = std::max<std::uint32_t>(limit, 3) - 2;

  // Labels fitted to the limit; a hint only where it fits beside its label.
  struct Laid {
    CellRow label;
    CellRow hint;
  };
  std::vector<Laid> laid;
  std::uint32_t widest = 0;
  for (const MenuRowView& row : model.rows) {
    const bool enabled = (row.kind & MenuRowView::kEnabled) != 0 && row.kind != MenuRowView::kHeading;
    const std::uint32_t color = enabled ? palette.text.color.packed : palette.text_muted.color.packed;
    Laid l{fit_cells(shape_cells(row.label, color), label_limit), {}};
    std::uint32_t w = cells_width(l.label);
    if (row.hint) {
      CellRow hint = shape_cells(*row.hint, palette.text_muted.color.packed, kCellItalic);
      // Three blank columns part label and hint, so a label of 10 and a hint of 6 need 19. A hint
      // that does not fit is dropped whole and its row stays empty, which the placing loop tests.
      if (w + 3 + cells_width(hint) <= label_limit) {
        w += 3 + cells_width(hint);
        l.hint = std::move(hint);
      }
    }
    widest = std::max(widest, w);
    laid.push_back(std::move(l));
  }
  // The window's limit is applied last and beats the minimum: a 5-cell label asks for 7 columns
  // and gets 16, but only 10 where the limit is 10.
  const std::uint32_t columns = std::min(std::max(widest + 2, kMinColumns), limit);
  const std::uint32_t width = columns * cw;

  // Half-row positions: two per row, one per separator (never before the first row or a
  // heading).
  std::vector<std::uint32_t> positions;
  std::vector<std::uint32_t> separators;
  // Ends as the menu's total in half rows: three rows and one separator make 7, or 56 pixels with
  // a half row of 8.
  std::uint32_t position = 0;
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const MenuRowView& row = model.rows[i];
    if (row.separator_before && position > 0 && row.kind != MenuRowView::kHeading) {
      separators.push_back(position);
      ++position;
    }
    positions.push_back(position);
    position += 2;
  }
  const std::uint32_t content_height = half * position;

  // Where it goes: below the anchor, else above it, inside the window.
  const std::uint32_t below = sat_sub(window.y + window.height, anchor.y + anchor.height);
  const std::uint32_t above = sat_sub(anchor.y, window.y);
  const std::uint32_t space = std::max(below, above);
  // The room is the larger side less a half-row margin and both insets. At least one full row
  // stays visible however little room there is, provided the menu has a row.
  const std::uint32_t visible =
      std::min(content_height, std::max(sat_sub(space, half + 2 * inset), 2 * half));
  const std::uint32_t height = visible + 2 * inset;
  // The largest top that still leaves half a row free under the panel.
  const std::uint32_t lowest = sat_sub(window.y + window.height, half + height);
  const std::uint32_t highest = window.y + half;
  // The panel overlaps the anchor's lower edge by the thickness of one rule.
  std::uint32_t y = sat_sub(anchor.y + anchor.height, rule);
  if (y > lowest) {
    const std::uint32_t up = sat_sub(anchor.y, height);
    // The first test is needed because the saturated subtraction gives 0 when the panel is taller
    // than the space over the anchor. If neither side fits, the panel is pushed up from below and
    // may cover the anchor.
    y = anchor.y >= height && up >= highest ? up : lowest;
  }
  if (y < highest) y = highest;
  // In a very short window `lowest` can lie above `highest`; the top margin then wins.
  y = std::min(y, std::max(lowest, highest));
  const std::uint32_t left_limit = window.x + cw;
  // Never less than the left limit, since std::clamp needs an ordered range.
  const std::uint32_t right_limit = std::max(sat_sub(window.x + window.width, cw + width), left_limit);
  std::uint32_t x = anchor.x;
  // When left edges cannot line up, the menu's right edge is lined up with the anchor's instead.
  if (x > right_limit) x = sat_sub(anchor.x + anchor.width, width);
  x = std::clamp(x, left_limit, right_limit);
  out.rect = {x, y, width, height};
  const std::uint32_t content_top = y + inset;

  // The panel with the scrim over the window.
  out.panel.rect = out.rect;
  out.panel.surface_color = palette.surface_raised.color.rgba;
  out.panel.edge_color = palette.border.color.rgba;
  out.panel.scrim = OverlayScrim{window, palette.shadow.rgba};
  out.panel.grid = cell_grid(x, content_top, columns, 1, cw, 2 * half, metrics);
  out.panel.metrics = metrics;
  out.panel.font_px = font_px;

  // Rows on even half rows go into the list, those on odd ones into a second grid half a row
  // lower; both scroll together.
  const std::uint32_t row_height = 2 * half;
  OverlayContent list;
  OverlayContent odd;
  // More than the last row's index needs, and still one for a menu without rows.
  const std::uint32_t pairs = position / 2 + 1;
  list.text_rows.resize(pairs);
  odd.text_rows.resize(pairs);
  bool any_odd = false;
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < model.rows.size(); ++i) {
    const MenuRowView& row = model.rows[i];
    const bool enabled = row.kind == MenuRowView::kEnabled;
    // Position 5 goes to row 2 of the odd grid: 2 * 16 + 8 = 40 pixels down, the same as 5 half
    // rows of 8.
    OverlayContent& target = positions[i] % 2 == 0 ? list : odd;
    any_odd |= positions[i] % 2 != 0;
    CellRow& text_row = target.text_rows[positions[i] / 2];
    place_cells(text_row, laid[i].label, 1);
    if (!laid[i].hint.empty()) {
      place_cells(text_row, laid[i].hint, sat_sub(columns - 1, cells_width(laid[i].hint)));
    }
    const PixelRect item{x, content_top + half * positions[i], width, row_height};
    if (enabled) out.view.items.push_back({item, i});
    if (row.kind == MenuRowView::kHeading) {
      const std::uint32_t rx = x + (cells_width(laid[i].label) + 2) * cw;
      // The rule starts one blank column after the heading's text. Shapes are placed in pixels, so
      // they can go into `list` even when the text is in the odd grid.
      list.shapes.push_back({{rx, item.y + sat_sub(row_height, rule) / 2, sat_sub(x + width, rx), rule},
                             palette.surface_strong.color.rgba, false});
    }
    // At most one row is marked. If the hovered and highlighted rows differ, the one further down
    // is kept, and the frame appears only if that is the highlighted one.
    if (enabled && (model.hovered == i || model.highlighted == i)) marked = i;
  }
  for (const std::uint32_t p : separators) {
    list.shapes.push_back({{x, content_top + half * p + sat_sub(half, rule) / 2, width, rule},
                           palette.surface_strong.color.rgba, false});
  }
  if (marked) {
    const PixelRect item{x, content_top + half * positions[*marked], width, row_height};
    list.highlight = OverlayHighlight{item, palette.accent_tint.color.rgba,
                                      model.keyboard && model.highlighted == marked};
  }
  const PixelRect viewport{x, content_top, width, visible};
  for (OverlayContent* content : {&list, &odd}) {
    const std::uint32_t offset = content == &odd ? half : 0;
    content->rect = {x, content_top + offset, width, pairs * row_height};
    content->grid = cell_grid(x, content_top + offset, columns, pairs, cw, row_height, metrics);
    content->metrics = metrics;
    content->font_px = font_px;
    // Transparent, so that neither grid hides the panel or the other grid's rows.
    content->surface_color = Rgba{0, 0, 0, 0};
    content->clip = viewport;
    content->animate = true;
  }
  out.view.viewport = viewport;
  out.view.vertical = true;
  out.view.max_scroll = static_cast<float>(sat_sub(content_height, visible));
  out.list = std::move(list);
  if (any_odd) out.odd_rows = std::move(odd);
  return out;
}

std::optional<std::size_t> ContextMenu::item_at(float x, float y, float scroll) const {
  const auto id = view.item_at(x, y, scroll, 0);
  if (!id) return std::nullopt;
  return static_cast<std::size_t>(*id);
}

}  // namespace vexa::render
