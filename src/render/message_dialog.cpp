/*
 * Lays out a message dialog as separate overlay contents and answers hits on the result. Drawing
 * first fixes the column count from the widest content, then the row count from the area's height,
 * and then emits the box with its title and buttons, the tab strip, the body, the selection and
 * the scrollbar. Strip and body are placed as if unscrolled; the caller keeps both offsets and
 * passes them to the later queries. Tabs and buttons share one id space, the index in the view's
 * items, with the tabs first.
 */
#include "render/message_dialog.h"

#include <algorithm>
#include <cmath>

#include "base/markup.h"
#include "base/text.h"
#include "render/chip_row.h"
#include "render/overlay_math.h"
#include "render/overlay_text.h"
#include "render/selection_handles.h"

namespace vexa::render {

bool DialogTarget::operator==(const DialogTarget&) const = default;

namespace {

constexpr std::uint32_t kMaxColumns = 72;
// A narrow area overrides this minimum, because the area's own limit is applied last.
constexpr std::uint32_t kMinColumns = 36;

// Splits at each newline and drops one carriage return before it. Empty text gives one empty line,
// and "a\n" gives "a" and an empty line. The views point into the text, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Marks are stripped before measuring so that markup takes no columns. The colour 0 has no effect
// on the width.
std::uint32_t width_of(std::string_view text) {
  return cells_width(shape_cells(base::strip_marks(text), 0));
}

// The widest key (text before the first tab) over the lines that hold a tab.
std::optional<std::uint32_t> tab_column_width(const std::vector<std::string_view>& lines) {
  std::optional<std::uint32_t> widest;
  for (const std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    // A line that starts with a tab has an empty key and yields 0, which still differs from the
    // empty result for a body without tabs.
    widest = std::max(widest.value_or(0), width_of(line.substr(0, tab)));
  }
  return widest;
}

// The body's lines at the columns; a line with a tab puts its key in a column of its own.
std::vector<CellRow> layout_body(const std::vector<std::string_view>& lines,
                                 std::optional<std::uint32_t> key_width, std::uint32_t columns,
                                 const UiPalette& palette) {
  const std::uint32_t text = palette.text.color.packed;
  const std::uint32_t faint = palette.text_faint.color.packed;
  const std::uint32_t accent = palette.accent.packed;
  std::vector<CellRow> out;
  for (const std::string_view line : lines) {
    const std::size_t tab = key_width ? line.find('\t') : std::string_view::npos;
    if (tab == std::string_view::npos) {
      for (CellRow& row : flow_text(line, columns, text, accent)) out.push_back(std::move(row));
      continue;
    }
    CellRow key = shape_cells(line.substr(0, tab), faint);
    // The first tab alone splits the line; later tabs stay in the value.
    const std::string_view value = line.substr(tab + 1);
    // The value needs 16 columns beside the key and the gap of 2. With a key width of 10, 28
    // columns keep them side by side, while at 27 the key takes a row of its own and the value
    // flows below it at full width. The test also keeps the subtraction below from wrapping.
    if (columns < *key_width + 18) {
      out.push_back(std::move(key));
      for (CellRow& row : flow_text(value, columns, text, accent)) out.push_back(std::move(row));
      continue;
    }
    bool first = true;
    for (CellRow& row : flow_text(value, columns - *key_width - 2, text, accent)) {
      CellRow placed;
      // The key goes on the value's first row; wrapped rows leave its column blank, so the values
      // stay aligned.
      if (first) place_cells(placed, key, 0);
      place_cells(placed, std::move(row), *key_width + 2);
      out.push_back(std::move(placed));
      first = false;
    }
  }
  return out;
}

// The line as text, the columns between its cells kept as spaces.
std::string plain_text(const CellRow& row) {
  std::string out;
  std::uint32_t column = 0;
  for (const OverlayCell& cell : row) {
    // A key 4 columns wide with its value at column 10 gets six spaces between them, as on screen.
    if (cell.column > column) out.append(cell.column - column, ' ');
    out += cell.text;
    column = std::uint32_t{cell.column} + cell.width;
  }
  return out;
}

// Applies the same minimum cell size of 1 px as the drawing code, so that text and hit rectangles
// keep the same pitch when the metrics hold zeros.
GridLayout text_grid(std::uint32_t x, std::uint32_t y, std::uint32_t columns, std::uint32_t rows,
                     const CellMetrics& metrics) {
  return cell_grid(x, y, columns, rows, std::max<std::uint32_t>(metrics.width, 1),
                   std::max<std::uint32_t>(metrics.height, 1), metrics);
}

}  // namespace

// Sizes are settled before anything is placed: columns decide how title, body and buttons wrap,
// and those row counts decide the box's height. Contents are moved into the result after their
// last use, so the order of the blocks matters.
MessageDialogLayout draw_message_dialog(const MessageDialogView& view, const UiPalette& palette,
                                        const PixelRect& area, float scale,
                                        const CellMetrics& metrics, float font_px) {
  (void)scale;
  MessageDialogLayout out;
  const std::uint32_t cw = std::max<std::uint32_t>(metrics.width, 1);
  const std::uint32_t ch = std::max<std::uint32_t>(metrics.height, 1);
  const std::uint32_t half = std::max<std::uint32_t>(ch / 2, 1);
  // Two cells stay free on each side: a 400 px area with 8 px cells gives (400 - 32) / 8 = 46
  // columns. The lower bound of 1 keeps a tiny area from giving zero columns.
  const std::uint32_t max_columns = std::clamp<std::uint32_t>(sat_sub(area.width, 4 * cw) / cw, 1, kMaxColumns);

  // Limited to the item count, so the first button's id is tab_count even when the view asks for
  // more tabs than it has items.
  const std::size_t tab_count = std::min(view.tab_count, view.items.size());
  std::vector<Chip> tabs;
  std::vector<Chip> buttons;
  for (std::size_t i = 0; i < view.items.size(); ++i) {
    const ButtonState& item = view.items[i];
    // Hover is compared with the index in the view's items, before the split into two lists
    // renumbers the buttons.
    Chip chip{item.label, item.key_position, item.primary, item.disabled, view.hovered == i};
    (i < tab_count ? tabs : buttons).push_back(std::move(chip));
  }
  const std::string_view esc = base::text(base::TextId::EscKey);
  const std::uint32_t esc_width = width_of(esc) + 2;

  const std::vector<std::string_view> body_lines = lines_of(view.body);
  const std::optional<std::uint32_t> key_width = tab_column_width(body_lines);
  std::uint32_t content = 0;
  for (const std::string_view line : lines_of(view.title)) {
    // The title shares its row with the "Esc" chip and one free column between them: a title of 20
    // and a chip of 5 need 26.
    content = std::max(content, width_of(line) + 1 + esc_width);
  }
  for (const std::string_view line : body_lines) {
    const std::size_t tab = key_width ? line.find('\t') : std::string_view::npos;
    content = std::max(content, tab == std::string_view::npos
                                    ? width_of(line)
                                    : *key_width + 2 + width_of(line.substr(tab + 1)));
  }
  // Each chip is counted with one gap after it, and the last gap is taken off again. The zero case
  // avoids wrapping when there are no chips.
  const auto row_width = [](const std::vector<Chip>& chips) {
    std::uint32_t w = 0;
    for (const Chip& c : chips) w += chip_width(c) + 1;
    return w > 0 ? w - 1 : 0;
  };
  const std::uint32_t columns =
      view.full_width ? max_columns
                      : std::min(std::max({content, row_width(tabs), row_width(buttons), kMinColumns}),
                                 max_columns);
  out.columns = static_cast<std::uint16_t>(columns);
  out.row_height = static_cast<float>(ch);

  const std::vector<ChipPlace> places = layout_chips(buttons, columns);
  // Button lines have a blank row between them, so two lines take 2 x 1 + 1 = 3 rows. This relies
  // on the last place having the greatest line number.
  const std::uint32_t button_block = places.empty() ? 0 : 2 * places.back().line + 1;
  const std::vector<CellRow> title =
      flow_text(view.title, sat_sub(columns, esc_width + 1), palette.accent.packed, palette.accent.packed);
  const auto n = static_cast<std::uint32_t>(title.size());
  // With a 400 px area, 8 px by 16 px cells and half rows of 8, (400 - 16 - 16) / 16 = 23 rows
  // fit.
  const std::uint32_t rows_available = sat_sub(area.height, 2 * half + 2 * cw) / ch;
  const bool has_tabs = !tabs.empty();
  // Tabs add three rows after the title: a blank one, the strip and the one holding the divider.
  const std::uint32_t fixed_rows = has_tabs ? n + 3 : n;
  const std::uint32_t button_room = buttons.empty() ? 0 : 1 + button_block;
  // The body keeps one row even when title and buttons have used up the area. With 23 rows, a
  // one-row title, no tabs and one line of buttons, it gets 23 - 1 - 2 = 20.
  const std::uint32_t body_room = std::max<std::uint32_t>(sat_sub(rows_available, fixed_rows + button_room), 1);
  std::vector<CellRow> body = layout_body(body_lines, key_width, columns, palette);
  const auto lines = static_cast<std::uint32_t>(std::min<std::size_t>(body.size(), 0xFFFF'FFFF));
  // A short body shrinks the box and an empty one still takes a row, so total_rows is at least 1
  // and rows[0] exists for the "Esc" label.
  const std::uint32_t visible = std::max<std::uint32_t>(std::min(body_room, lines), 1);
  const std::uint32_t total_rows = fixed_rows + visible + button_room;

  // The box, centred.
  const PixelRect box{area.x + sat_sub(area.width, (columns + 2) * cw) / 2,
                      area.y + sat_sub(area.height, cw + total_rows * ch + cw + ch / 3) / 2,
                      (columns + 2) * cw, cw + total_rows * ch + cw + ch / 3};
  // The saturated subtractions pin a box larger than the area to the area's top left corner.
  out.box = box;
  // Row and column 0 start one cell width inside the box on both axes; the rows and chips below
  // are counted from here.
  const std::uint32_t cx = box.x + cw;
  const std::uint32_t cy = box.y + cw;

  std::vector<CellRow> rows(total_rows);
  std::vector<OverlayShape> shapes;
  for (std::uint32_t i = 0; i < n; ++i) rows[i] = title[i];

  // The "Esc" chip at the right of the header.
  const std::uint32_t esc_column = columns - esc_width + 1;
  place_cells(rows[0], shape_cells(esc, view.close_hovered ? palette.accent.packed
                                                           : palette.text_faint.color.packed),
              esc_column);
  // The hit area starts one column left of the label. With 40 columns and a 3-column label, the
  // label sits at column 36 and the chip covers 35 to 39.
  out.close_rect = {cx + sat_sub(esc_column, 1) * cw, cy, esc_width * cw, ch};

  // The tab strip under the title, scrolling on its own.
  if (has_tabs) {
    OverlayContent strip;
    ListView list;
    list.vertical = false;
    CellRow labels;
    std::uint32_t column = 0;
    const ChipGrid grid{cx, cy + (n + 1) * ch, cw, ch};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      Chip tab = tabs[i];
      // In the strip this flag marks the focused or hovered tab, replacing the item's own value in
      // the copy.
      tab.primary = view.focused == i || view.hovered == i;
      const PixelRect plate = draw_chip(tab, column, 0, grid, palette, labels, strip.shapes);
      list.items.push_back({plate, i});
      column += chip_width(tab) + 1;
    }
    const std::uint32_t total = column > 0 ? column - 1 : 0;
    list.viewport = {cx, cy + (n + 1) * ch, columns * cw, ch};
    // 50 columns of tabs in a 40-column box can scroll by 10 cells, or 80 px with 8 px cells.
    list.max_scroll = static_cast<float>(sat_sub(total, columns) * cw);
    strip.text_rows.push_back(std::move(labels));
    strip.rect = {cx, cy + (n + 1) * ch, std::max(total, columns) * cw, ch};
    strip.grid = text_grid(cx, cy + (n + 1) * ch, std::max(total, columns), 1, metrics);
    strip.metrics = metrics;
    strip.font_px = font_px;
    strip.surface_color = Rgba{0, 0, 0, 0};
    strip.clip = list.viewport;
    // The arrows lie over the strip's first and last columns. Both are recorded here, and whether
    // one shows is decided later from the scroll offset.
    if (list.max_scroll > 0.0f) {
      out.hints.push_back({{cx, cy + (n + 1) * ch, cw, ch}, static_cast<std::uint16_t>(n + 1), 0, 0});
      out.hints.push_back({{cx + (columns - 1) * cw, cy + (n + 1) * ch, cw, ch},
                           static_cast<std::uint16_t>(n + 1), static_cast<std::uint16_t>(columns - 1), 1});
    }
    out.strip = std::move(list);
    out.strip_content = std::move(strip);
    // The divider goes into the box's shapes, so it stays put while the tabs scroll.
    shapes.push_back({{box.x, cy + ch / 3 + (n + 2) * ch, box.width, overlay_stroke(cw)},
                      palette.surface_strong.color.rgba, false});
  }

  // The body, scrolling in its text area.
  const std::uint32_t body_y = cy + fixed_rows * ch + (has_tabs ? 0 : ch / 3);
  const PixelRect text_area{cx, body_y, columns * cw, visible * ch};
  OverlayContent body_content;
  // The rectangle spans the whole body, not just its visible part; the clip below cuts it to the
  // text area.
  body_content.rect = {cx, body_y, columns * cw, std::max(lines, 1u) * ch};
  body_content.grid = text_grid(cx, body_y, columns, std::max(lines, 1u), metrics);
  body_content.metrics = metrics;
  body_content.font_px = font_px;
  body_content.surface_color = Rgba{0, 0, 0, 0};
  body_content.clip = text_area;
  for (const CellRow& line : body) out.body_lines.push_back(plain_text(line));
  body_content.text_rows = std::move(body);
  out.body.viewport = text_area;
  out.body.vertical = true;
  // 30 lines with 20 visible leave 10 rows, or 160 px at 16 px a row.
  out.body.max_scroll = static_cast<float>(sat_sub(lines, visible) * ch);
  // The selected text's highlight scrolls with the body.
  if (view.selection) {
    // These views point into out.body_lines, which must stay unchanged until the spans are made.
    const std::vector<std::string_view> shown(out.body_lines.begin(), out.body_lines.end());
    const auto end = [](const DialogTextPoint& p) {
      // Rows beyond 32 bits are held at the greatest value, as a cast would wrap them to a low
      // row.
      return SelectionEnd{static_cast<std::uint32_t>(std::min<std::uint64_t>(p.row, 0xFFFF'FFFF)), p.column};
    };
    OverlayContent selected;
    for (const ColorSpan& span :
         text_selection_spans(palette, {end(view.selection->first), end(view.selection->second)}, shown,
                              {0, cx, body_y, cw, ch}, false)) {
      selected.shapes.push_back({span.rect, span.color, false});
    }
    // The text again over its highlight, which would hide the body's own.
    selected.text_rows = body_content.text_rows;
    selected.rect = body_content.rect;
    selected.grid = body_content.grid;
    selected.metrics = metrics;
    selected.font_px = font_px;
    selected.surface_color = Rgba{0, 0, 0, 0};
    selected.clip = text_area;
    out.selection_content = std::move(selected);
  }
  // Moved after the selection has copied its rows, rectangle and grid.
  out.body_content = std::move(body_content);

  if (out.body.max_scroll > 0.0f) {
    const std::uint32_t w = std::max<std::uint32_t>(cw / 4, 3);
    const std::uint32_t x = cx + columns * cw + sat_sub(cw, w) / 2;
    const float v = static_cast<float>(text_area.height);
    const float m = out.body.max_scroll;
    // The thumb's share of the track equals the visible share of the body: a track of 320 with 160
    // px to scroll gives 320 x 320 / 480, about 213. It is at least six times its width but no
    // longer than the track.
    const float k = std::min(std::max(v * v / (m + v), 6.0f * static_cast<float>(w)), v);
    OverlayContent bar;
    bar.rect = {x, body_y, w, round_to_u32(k)};
    bar.shapes.push_back({bar.rect, palette.scrollbar.rgba, false});
    bar.surface_color = Rgba{0, 0, 0, 0};
    bar.clip = PixelRect{x, body_y, w, text_area.height};
    bar.grid = text_grid(x, body_y, 1, 1, metrics);
    bar.metrics = metrics;
    bar.font_px = font_px;
    out.scrollbar_content = std::move(bar);
    // Thumb movement per scrolled pixel: (320 - 213) / 160 is about 0.67, so the greatest scroll
    // brings the thumb to the track's end.
    out.scrollbar_ratio = (v - k) / m;
  }

  // The buttons, one blank row under the body.
  const std::uint32_t first_button_row = fixed_rows + visible + 1;
  const ChipGrid grid{cx, cy, cw, ch};
  std::optional<PixelRect> focused_plate;
  for (const ChipPlace& p : places) {
    // The step of 2 matches the row count of button_block, so the last line of buttons lands in
    // the last row.
    const std::uint32_t row = first_button_row + 2 * p.line;
    const PixelRect plate = draw_chip(buttons[p.index], p.column, row, grid, palette, rows[row], shapes);
    const std::size_t id = tab_count + p.index;
    out.item_rects.push_back({plate, id});
    if (view.focused == id) focused_plate = plate;
  }

  OverlayContent box_content;
  box_content.rect = box;
  box_content.grid = text_grid(cx, cy, columns, total_rows, metrics);
  box_content.metrics = metrics;
  box_content.font_px = font_px;
  box_content.text_rows = std::move(rows);
  box_content.shapes = std::move(shapes);
  box_content.edge_color = palette.surface_strong.color.rgba;
  box_content.scrim = OverlayScrim{area, palette.shadow.rgba};
  // The ring is drawn around a focused button; a focused tab is marked by its chip in the strip
  // instead.
  if (focused_plate) {
    box_content.highlight =
        OverlayHighlight{around(*focused_plate, 2 * overlay_stroke(cw)), Rgba{0, 0, 0, 0}, true};
  }
  out.content = std::move(box_content);
  return out;
}

// Builds just the strip's arrows for the current offset, on the box's grid, so a scroll needs no
// new dialog layout.
OverlayContent message_dialog_rows(const MessageDialogLayout& layout, const UiPalette& palette,
                                   float strip_scroll) {
  OverlayContent hints;
  hints.rect = layout.content.rect;
  hints.grid = layout.content.grid;
  hints.metrics = layout.content.metrics;
  hints.font_px = layout.content.font_px;
  hints.surface_color = Rgba{0, 0, 0, 0};
  const float max = layout.strip ? layout.strip->max_scroll : 0.0f;
  for (const ScrollHint& hint : layout.hints) {
    // Half a pixel of tolerance hides an arrow at its end of the scroll: with a maximum of 80, the
    // left one shows above 0.5 and the right one below 79.5.
    const bool shown = hint.side == 0 ? strip_scroll > 0.5f : strip_scroll < max - 0.5f;
    if (!shown) continue;
    if (hints.text_rows.size() <= hint.row) hints.text_rows.resize(hint.row + 1);
    place_cells(hints.text_rows[hint.row],
                shape_cells(hint.side == 0 ? "\xe2\x97\x82" : "\xe2\x96\xb8",
                            palette.text_faint.color.packed),
                hint.column);
  }
  return hints;
}

std::optional<std::uint64_t> MessageDialogLayout::item_at(float x, float y,
                                                          std::uint32_t min_target,
                                                          float strip_scroll) const {
  // A point in the strip is settled by the strip alone, so a button's grown target cannot take it,
  // even between two tabs.
  if (strip && rect_contains(strip->viewport, x, y)) {
    return strip->item_at(x, y, strip_scroll, min_target);
  }
  const auto index = exact_then_grown(item_rects, min_target, x, y);
  if (!index) return std::nullopt;
  return item_rects[*index].id;
}

// The order decides overlaps: arrows lie over tabs and come first, then the close chip, then
// items. The arrows' show condition must match the one in message_dialog_rows, or an arrow that is
// not drawn would take presses.
std::optional<DialogTarget> MessageDialogLayout::target_at(float x, float y,
                                                           std::uint32_t min_target,
                                                           float strip_scroll) const {
  const float max = strip ? strip->max_scroll : 0.0f;
  for (const ScrollHint& hint : hints) {
    const bool shown = hint.side == 0 ? strip_scroll > 0.5f : strip_scroll < max - 0.5f;
    if (!shown) continue;
    if (rect_contains(hint.rect, x, y) || rect_contains(grown(hint.rect, min_target), x, y)) {
      return DialogTarget{DialogTarget::Hint{hint.side}};
    }
  }
  if (rect_contains(close_rect, x, y) || rect_contains(grown(close_rect, min_target), x, y)) {
    return DialogTarget{DialogTarget::Close{}};
  }
  if (const auto id = item_at(x, y, min_target, strip_scroll)) {
    return DialogTarget{DialogTarget::Item{*id}};
  }
  return std::nullopt;
}

std::optional<DialogTextPoint> MessageDialogLayout::cell_at(float x, float y, float scroll,
                                                            bool require_inside) const {
  const PixelRect& area = body.viewport;
  // Without this test, points outside still map to a row and column, with those above or left of
  // the text held at 0.
  if (require_inside && !rect_contains(area, x, y)) return std::nullopt;
  const float column_width =
      std::max(static_cast<float>(area.width) / static_cast<float>(std::max<std::uint16_t>(columns, 1)), 1.0f);
  // The column rounds to the nearest cell boundary, as a caret does: 13 px into 8 px columns is
  // 1.6 and gives 2, while 11 px gives 1. The row is rounded down instead. Neither is limited to
  // the text's real length.
  const float column = std::clamp(
      std::round(std::max((x - static_cast<float>(area.x)) / column_width, 0.0f)), 0.0f, 65535.0f);
  const double row =
      std::floor(std::max((static_cast<double>(y) + scroll - area.y) / std::max(row_height, 1.0f), 0.0));
  // Converting a double beyond the range of 64 bits is undefined, so rows from 1.8e19, just under
  // 2^64, take the greatest value.
  return DialogTextPoint{row >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(row),
                         static_cast<std::uint16_t>(column)};
}

// The reverse of cell_at: the cell's left edge, its top after scrolling and the row height.
// Nothing is clipped, so a scrolled-out row gives a place outside the viewport.
std::array<float, 3> MessageDialogLayout::cell_rect(std::uint64_t row, std::uint16_t column,
                                                    float scroll) const {
  const PixelRect& area = body.viewport;
  const float column_width =
      static_cast<float>(area.width) / static_cast<float>(std::max<std::uint16_t>(columns, 1));
  return {static_cast<float>(column) * column_width + static_cast<float>(area.x),
          static_cast<float>(row) * row_height + static_cast<float>(area.y) - scroll, row_height};
}

// Searches the buttons; a tab's id gives an empty result, since tabs are kept in the strip's own
// list.
std::optional<PixelRect> MessageDialogLayout::item_rect(std::uint64_t id) const {
  for (const HitRect& hit : item_rects) {
    if (hit.id == id) return hit.rect;
  }
  return std::nullopt;
}

}  // namespace vexa::render
