/*
 * Lays out a popover with a filter prompt, a scrolling list of entries and an optional footer,
 * either under an anchor or centred in an area. draw_focus_popover settles columns, then rows,
 * then the rectangle, and fills two overlay contents: the panel and the list clipped over it.
 * Along the way it records hit rectangles, those of the list in unscrolled coordinates. The scroll
 * offset stays with the caller, who passes it to item_at and focus_popover_scroll_cue. Hit
 * rectangles are searched in the order they were added, so the narrower targets are pushed before
 * the row behind them.
 */
#include "render/focus_popover.h"

#include <algorithm>

#include "render/chrome_text.h"
#include "render/overlay_math.h"
#include "render/overlay_text.h"
#include "render/pixel_math.h"
#include "render/text_field_row.h"

namespace vexa::render {
namespace {

constexpr std::uint32_t kMinColumns = 34;
constexpr std::uint32_t kMaxColumns = 64;

// The right and bottom edges are excluded, so a point on the border of two stacked rows belongs to
// one of them.
bool contains_point(const PixelRect& r, float x, float y) {
  return x >= static_cast<float>(r.x) && y >= static_cast<float>(r.y) &&
         x < static_cast<float>(sat_add(r.x, r.width)) &&
         y < static_cast<float>(sat_add(r.y, r.height));
}

// The title's cells, those the filter matched in the accent text colour.
CellRow title_cells(const FocusPopoverEntry& entry, std::uint32_t color, const UiPalette& palette) {
  CellRow cells = shape_cells(entry.title, color);
  if (entry.matches.empty()) return cells;
  // Cells are grapheme clusters: walk the characters each one covers.
  std::size_t character = 0;
  for (OverlayCell& cell : cells) {
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
    // characters.
    for (const unsigned char c : cell.text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    count = std::max<std::size_t>(count, 1);
    // The binary search needs `matches` in ascending order, as character positions in the title. A
    // cell covering characters 3 and 4 is highlighted if either is listed.
    const auto hit = std::lower_bound(entry.matches.begin(), entry.matches.end(), character);
    if (hit != entry.matches.end() && *hit < character + count) {
      cell.color = palette.accent_text.color.packed;
      cell.style = kCellBold;
    }
    character += count;
  }
  return cells;
}

}  // namespace

// Keeps whole parts, separated by two spaces, for as long as they fit. "ab  cde  f" at width 7
// gives "ab  cde", since 2 + 2 + 3 is exactly 7. The first part that does not fit ends the search,
// even if a later one is shorter.
std::string fit_footer_parts(std::string_view footer, std::uint32_t width) {
  std::string out;
  std::size_t out_chars = 0;
  std::size_t start = 0;
  // `start` may equal the size when the footer ends in a separator, and the part is then empty.
  while (start <= footer.size()) {
    const std::size_t end = std::min(footer.find("  ", start), footer.size());
    const std::string_view part = footer.substr(start, end - start);
    std::size_t chars = 0;
    for (const unsigned char c : part) chars += (c & 0xC0) != 0x80 ? 1 : 0;
    const std::size_t joined = out.empty() ? chars : out_chars + 2 + chars;
    if (joined > width) break;
    if (!out.empty()) out += "  ";
    out += part;
    out_chars = joined;
    if (end == footer.size()) break;
    start = end + 2;
  }
  return out;
}

FocusPopoverLayout draw_focus_popover(const FocusPopoverModel& model, const UiPalette& palette,
                                      const PixelRect& anchor, const PixelRect& area,
                                      float font_px, const CellMetrics& metrics) {
  FocusPopoverLayout out;
  const std::uint32_t cw = std::max(metrics.width, 1u);
  const std::uint32_t ch = std::max(metrics.height, 1u);
  const std::uint32_t t = overlay_stroke(cw);
  const std::uint32_t pad = 2 * t;
  out.cell_width = cw;
  out.row_height = ch;

  // The four columns held back are one of padding inside each side of the panel and one of margin
  // outside each side.
  const std::uint32_t room = sat_sub(area.width, 4 * cw);
  // At least one column remains however narrow the area is, so the grid is never zero columns
  // wide.
  const std::uint32_t max_cols = room < cw ? 1 : std::min(room / cw, kMaxColumns);
  // Numbered rows hold a two-digit number in columns 0 and 1, the pin mark in column 3 and the
  // title from column 5.
  const std::uint32_t title_col = model.numbered ? 5 : 1;

  // Width: the widest title and detail, the footer, the placeholder.
  std::uint32_t need = title_col;
  for (const FocusPopoverEntry& entry : model.entries) {
    // The colour does not matter here, as the cells are shaped just to be measured. The 2 is the
    // gap between title and detail.
    const std::uint32_t w = cells_width(shape_cells(entry.title, 0)) +
                            cells_width(shape_cells(entry.detail, 0)) + 2;
    need = std::max(need, sat_add(title_col, w));
  }
  // The area's limit is applied last and so beats the minimum: with room for 16 columns the
  // popover has 16, not 34.
  const std::uint32_t cols =
      std::min(max_cols, std::max({kMinColumns, need,
                                   static_cast<std::uint32_t>(model.placeholder.size()) + 4}));

  // Display lines: each entry's header (when it has one), then the entry.
  struct Line {
    std::size_t entry = 0;
    bool header = false;
  };
  std::vector<Line> lines;
  for (std::size_t i = 0; i < model.entries.size(); ++i) {
    if (model.entries[i].group) lines.push_back({i, true});
    // Maps an entry to its display line. If the first of two entries has a header, the lines are
    // header, entry, entry and this holds 1 and 2.
    out.entry_lines.push_back(lines.size());
    lines.push_back({i, false});
  }

  // The footer is cut to the final column count, and whether any of it is left decides the row
  // counts below.
  const std::string footer = fit_footer_parts(model.footer, cols);
  const bool has_footer = !footer.empty();
  const std::uint32_t below = sat_sub(sat_add(area.y, area.height), sat_add(anchor.y, anchor.height));
  const std::uint32_t space = model.centre ? sat_sub(area.height, 2 * ch) : below;
  // With 16 px rows, 300 px of space and a footer, 16 px go to paddings, 284 / 16 gives 17 rows,
  // and 3 of those are held back, leaving 14 for the list.
  std::uint32_t list_rows =
      sat_sub(sat_sub(space, std::max(ch / 2, 1u) + 2 * (ch / 4)) / ch, 2 + (has_footer ? 1 : 0));
  // The list is no taller than its lines, but keeps one row even when there are none, for the
  // empty text.
  list_rows = std::max<std::uint32_t>(
      1, std::min<std::uint32_t>(std::max<std::uint32_t>(list_rows, 1),
                                 static_cast<std::uint32_t>(std::max<std::size_t>(lines.size(), 1))));
  out.visible_rows = list_rows;
  // Grid row 0 is the prompt and the list covers the following rows. With a footer come a blank
  // row and then the footer at list_rows + 2. The list starts one `pad` lower than grid row 1, and
  // the blank row takes up that shift.
  const std::uint32_t text_rows = list_rows + 1 + (has_footer ? 2 : 0);
  // Without a footer there is no blank row to take up the list's shift, so the extra `pad` is
  // added here.
  const std::uint32_t bottom = ch / 4 + (has_footer ? 0 : pad);

  const std::uint32_t width = sat_add(sat_mul(cols, cw), 2 * cw);
  const std::uint32_t height = sat_add(sat_add(sat_mul(text_rows, ch), pad), bottom);
  // The furthest left edge that still leaves a one-column margin on the right of the area.
  const std::uint32_t right = sat_sub(sat_sub(sat_add(area.x, area.width), width), cw);
  std::uint32_t wanted = anchor.x;
  // An anchor too far right for the panel to start at it gets a centred panel instead. In an 800
  // px area with 8 px cells, 34 columns make 288 px and `right` is 504, so an anchor at 600 puts
  // the panel at 256.
  if (model.centre || anchor.x > right) wanted = area.x + sat_sub(area.width, width) / 2;
  // Keeps one column of margin on the left as well; if both margins cannot be kept, the right-hand
  // limit wins.
  const std::uint32_t x = std::max(std::min(right, area.x + cw), std::min(right, wanted));
  // Starts one stroke above the anchor's lower edge, so the two overlap by a border's thickness.
  std::uint32_t y = sat_sub(sat_add(anchor.y, anchor.height), t);
  // A centred panel sits above the middle, with a third of the free height over it.
  if (model.centre) y = area.y + sat_sub(area.height, height) / 3;
  out.rect = {x, y, width, height};

  OverlayContent& panel = out.panel;
  panel.rect = out.rect;
  panel.metrics = metrics;
  panel.font_px = font_px;
  panel.surface_color = palette.surface_raised.color.rgba;
  panel.edge_color = palette.border.color.rgba;
  panel.scrim = OverlayScrim{area, palette.shadow.rgba};
  // This grid spans the list's rows too, but leaves their text empty: the entries are drawn in
  // `out.list`.
  panel.grid = cell_grid(x + cw, y + pad, cols, text_rows, cw, ch, metrics);
  panel.appear_style = kAppearRise;
  panel.text_rows.resize(text_rows);

  // The prompt row: "›" and the filter field.
  ChromeTextShaper shaper(palette);
  // A rename counts once there is both an item being renamed and a field to edit. The filter then
  // gives up its focus, so one field at most is drawn focused.
  const bool renaming = model.renamed.has_value() && model.rename != nullptr;
  const bool filter_focus = model.filter_focused && !renaming;
  place_cells(panel.text_rows[0],
              shape_cells("\u203a", filter_focus ? palette.accent_text.color.packed
                                                 : palette.text_muted.color.packed),
              0);
  // The hit box includes the prompt sign's column, while the field drawn below starts one column
  // further right.
  out.filter_box = {x + cw, y + pad, sat_mul(cols, cw), ch};
  out.fixed_hits.push_back({out.filter_box, {FocusPopoverItem::kFilter, 0}});
  {
    std::vector<ColorShape> shapes;
    std::vector<ColorShape> handles;
    TextFieldParams params;
    params.box = {x + 2 * cw, y + pad, sat_mul(sat_sub(cols, 1), cw), ch};
    params.first_column = 1;
    params.placeholder = model.placeholder;
    params.field = model.filter;
    params.focused = filter_focus;
    if (model.filter != nullptr) {
      draw_text_field_row(palette, panel.text_rows[0], shapes, handles, shaper,
                          {x + cw, y + pad, cw, ch}, params);
    }
    for (const ColorShape& shape : shapes) panel.shapes.push_back({shape.rect, shape.color});
  }
  // The rule's top is the same pixel row as `list_top`.
  panel.shapes.push_back({{x, y + ch + 2 * pad, width, t}, palette.border.color.rgba, false});
  if (has_footer) {
    place_cells(panel.text_rows[list_rows + 2],
                shape_cells(footer, palette.text_muted.color.packed, kCellItalic), 0);
  }

  // The list, scrolled by the owner.
  const std::uint32_t list_top = y + pad + ch + pad;
  OverlayContent& list = out.list;
  const std::uint32_t line_count = static_cast<std::uint32_t>(std::max<std::size_t>(lines.size(), 1));
  // The rectangle covers every line, including those out of view; the clip below limits what
  // shows.
  list.rect = {x, list_top, width, sat_mul(line_count, ch)};
  list.grid = cell_grid(x + cw, list_top, cols, line_count, cw, ch, metrics);
  list.metrics = metrics;
  list.font_px = font_px;
  // The list has a fully transparent surface, so the panel shows through between its text.
  list.surface_color = Rgba{0, 0, 0, 0};
  const PixelRect viewport{x, list_top, width, sat_mul(list_rows, ch)};
  list.clip = viewport;
  list.animate = true;
  list.text_rows.resize(line_count);
  out.view.viewport = viewport;
  // With 30 lines of 16 px and 14 visible rows this is 480 - 224 = 256 px. It is 0 when the lines
  // all fit.
  out.view.max_scroll = static_cast<float>(sat_sub(sat_mul(line_count, ch), viewport.height));

  if (lines.empty()) {
    place_cells(list.text_rows[0],
                fit_cells(shape_cells(model.empty_text, palette.text_muted.color.packed, kCellItalic),
                          sat_sub(cols, 1)),
                1);
  }
  // Replaces an item's text with the edit field, from `first_column` to the end of the row. The
  // hit is pushed here, before the caller adds the row's own, so a click in the field finds the
  // field.
  const auto draw_rename = [&](std::uint32_t line, std::uint32_t first_column) {
    const std::uint32_t row_y = list_top + line * ch;
    const PixelRect box{x + cw + first_column * cw, row_y, sat_mul(sat_sub(cols, first_column), cw), ch};
    std::vector<ColorShape> shapes;
    std::vector<ColorShape> handles;
    TextFieldParams params;
    params.box = box;
    params.first_column = static_cast<std::uint16_t>(first_column);
    params.field = model.rename;
    params.focused = true;
    draw_text_field_row(palette, list.text_rows[line], shapes, handles, shaper,
                        {x + cw, row_y, cw, ch}, params);
    push_field_frame(shapes, box, false, false, true, t, palette);
    for (const ColorShape& shape : shapes) list.shapes.push_back({shape.rect, shape.color});
    out.rename_box = box;
    out.list_hits.push_back({box, {FocusPopoverItem::kRename, 0}});
  };
  // The display line to highlight. It is drawn after the loop, once it is known which line is
  // selected or being renamed.
  std::optional<std::uint32_t> band;
  for (std::uint32_t line = 0; line < lines.size(); ++line) {
    const FocusPopoverEntry& entry = model.entries[lines[line].entry];
    const std::uint32_t row_y = list_top + line * ch;
    const PixelRect row_rect{x + t, row_y, sat_sub(width, 2 * t), ch};
    // Recorded before the header branches leave the loop, so the view has an item for every
    // display line and its number equals the line index.
    out.view.items.push_back({row_rect, line});
    if (lines[line].header) {
      const auto& [id, text] = *entry.group;
      const FocusPopoverItem item{FocusPopoverItem::kHeader, id};
      if (model.section_rules) {
        CellRow cells = fit_cells(shape_cells(text, palette.text_muted.color.packed), sat_sub(cols, 2));
        // The rule starts two columns after the text: a four-column heading puts it at column 6.
        // It has to be worked out before `cells` is moved away.
        const std::uint32_t rule_x = x + cw + cw * (cells_width(cells) + 2);
        place_cells(list.text_rows[line], std::move(cells), 0);
        list.shapes.push_back({{rule_x, row_y + sat_sub(ch, t) / 2, sat_sub(x + width, rule_x + t), t},
                               palette.border.color.rgba, false});
        // A header drawn as a ruled section title gets no hit rectangle and cannot become the
        // highlighted line.
        continue;
      }
      const bool selected = model.selected == item;
      if (selected || model.renamed == item) band = line;
      if (model.renamed == item && renaming) {
        draw_rename(line, 0);
      } else {
        place_cells(list.text_rows[line],
                    fit_cells(shape_cells(text, selected ? palette.text.color.packed
                                                         : palette.text_muted.color.packed,
                                          kCellBold),
                              sat_sub(cols, 2)),
                    0);
      }
      out.list_hits.push_back({row_rect, item});
      continue;
    }
    const std::uint64_t index = lines[line].entry;
    const FocusPopoverItem body{FocusPopoverItem::kRow, index};
    const bool selected = model.selected == body;
    const bool renamed = model.renamed == body && renaming;
    if (selected || renamed) band = line;
    std::uint32_t color = palette.text.color.packed;
    // A pinned entry keeps the accent colour even where unselected rows are dimmed.
    if (entry.pinned) {
      color = palette.accent_text.color.packed;
    } else if (!selected && model.dim_unselected) {
      color = palette.text_muted.color.packed;
    }
    if (entry.current) {
      // The bar marking the current entry stands at the panel's left edge, in the padding before
      // column 0, and is inset by an eighth of the row at top and bottom.
      list.shapes.push_back({{x + t, row_y + ch / 8, std::max(cw / 3, 4u), sat_sub(ch, 2 * (ch / 8))},
                             palette.accent.rgba, false});
    }
    CellRow& row = list.text_rows[line];
    if (model.numbered) {
      // One-digit numbers get a leading space, so 7 and 12 end in the same column.
      std::string number(entry.number < 10 ? 1 : 0, ' ');
      number.append(std::to_string(entry.number));
      place_cells(row, shape_cells(number, entry.current ? palette.accent_text.color.packed
                                                         : palette.text_muted.color.packed),
                  0);
      place_cells(row, shape_cells(entry.pinned ? "\u25cf" : "\u25cb",
                                   entry.pinned ? palette.accent_text.color.packed
                                                : palette.text_muted.color.packed),
                  3);
    }
    if (renamed) {
      draw_rename(line, title_col - 1);
    } else {
      CellRow detail;
      if (!entry.detail.empty()) {
        detail = shape_cells(entry.detail, entry.detail_attention ? palette.accent_text.color.packed
                                                                  : palette.text_muted.color.packed,
                             kCellItalic);
        // With section rules a detail that would cost the title any of its cells is dropped whole.
        // With 34 columns and the title at column 1 there are 33 left; a title of 20 and a detail
        // of 12 need 34, so the detail goes.
        if (model.section_rules &&
            sat_sub(cols, title_col) < cells_width(shape_cells(entry.title, 0)) + 2 + cells_width(detail)) {
          detail.clear();
        }
      }
      // The close sign takes the last two columns, on the selected row alone, and title and detail
      // are fitted in front of it.
      const std::uint32_t close_w = entry.closable && selected ? 2 : 0;
      const std::uint32_t end = sat_sub(cols, close_w);
      const std::uint32_t detail_w = cells_width(detail);
      // With 40 columns, the title at 5, a detail of 6 and the close sign, `end` is 38 and the
      // title gets 38 - 5 - 8 = 25 columns. The detail then starts at 32, two columns after the
      // title's last possible cell.
      const std::uint32_t title_room =
          sat_sub(sat_sub(end, title_col), detail.empty() ? 1 : detail_w + 2);
      place_cells(row, fit_cells(title_cells(entry, color, palette), std::max(title_room, 1u)),
                  title_col);
      if (!detail.empty()) place_cells(row, std::move(detail), sat_sub(end, detail_w));
      if (close_w > 0 && end > title_col) {
        place_cells(row, shape_cells("\u00d7", palette.text_muted.color.packed), end + 1);
        const std::uint32_t cx = sat_add(x + cw, end * cw);
        // Pushed before the row's own rectangle, which covers the same pixels. In the other order
        // item_at would return the row and the close sign could not be hit.
        out.list_hits.push_back({{cx, row_y, close_w * cw, ch}, {FocusPopoverItem::kClose, index}});
      }
    }
    if (model.numbered) {
      // The split lies at the left edge of column 5, where numbered titles start. A press on the
      // number or the pin mark is reported as the pin column, the rest of the row as the row
      // itself.
      const std::uint32_t split = x + cw + 5 * cw;
      out.list_hits.push_back({{x + t, row_y, sat_sub(split, x + t), ch}, {FocusPopoverItem::kPinColumn, index}});
      out.list_hits.push_back({{split, row_y, sat_sub(x + width - t, split), ch}, body});
    } else {
      out.list_hits.push_back({row_rect, body});
    }
  }
  if (band) {
    list.highlight = OverlayHighlight{{x + t, list_top + *band * ch, sat_sub(width, 2 * t), ch},
                                      palette.accent_tint.color.rgba, false};
  }
  return out;
}

std::optional<FocusPopoverItem> FocusPopoverLayout::item_at(float x, float y, float scroll) const {
  for (const auto& [rect, item] : fixed_hits) {
    if (contains_point(rect, x, y)) return item;
  }
  // The viewport is tested with the unscrolled point first. Without this, rows scrolled out of
  // sight would answer for points over the footer or outside the popover.
  if (!contains_point(view.viewport, x, y)) return std::nullopt;
  for (const auto& [rect, item] : list_hits) {
    // List rectangles are stored unscrolled, so the offset is added to the point. With 16 px rows
    // and a scroll of 32, a point 5 px below the list's top is looked up at 37 and hits the third
    // line.
    if (contains_point(rect, x, y + scroll)) return item;
  }
  return std::nullopt;
}

bool FocusPopoverLayout::contains(float x, float y) const { return contains_point(rect, x, y); }

std::optional<OverlayContent> focus_popover_scroll_cue(const FocusPopoverLayout& layout,
                                                       float scroll, const UiPalette& palette) {
  const PixelRect& viewport = layout.view.viewport;
  const float max = layout.view.max_scroll;
  // Nothing is drawn when the list does not scroll; written this way, the test also turns away a
  // maximum that is not a number.
  if (!(max > 0.0f) || viewport.height == 0) return std::nullopt;
  const float track = static_cast<float>(viewport.height);
  const float rows = track + max;
  // The thumb takes the visible share of the content: a 224 px viewport with 256 px of scroll
  // gives 224 * 224 / 480, about 104 px. For long lists it stays at least half a row high, though
  // never longer than the track.
  const float length =
      std::max(track * track / rows, std::min(track, static_cast<float>(layout.row_height) / 2.0f));
  // Scaling by the track minus the thumb puts the thumb's end at the track's end at full scroll.
  const float offset = layout.view.clamp_scroll(scroll) / max * (track - length);
  const std::uint32_t t = overlay_stroke(layout.cell_width);
  const std::uint32_t width = 2 * t;
  OverlayContent cue;
  // The cue is two strokes wide and stands one stroke away from the viewport's right edge.
  cue.rect = {sat_sub(sat_add(viewport.x, viewport.width), width + t), viewport.y, width,
              viewport.height};
  cue.surface_color = Rgba{0, 0, 0, 0};
  cue.shapes.push_back({{cue.rect.x, viewport.y + static_cast<std::uint32_t>(offset), width,
                         std::max(static_cast<std::uint32_t>(length), 1u)},
                        palette.scrollbar.rgba,
                        false});
  return cue;
}

}  // namespace vexa::render
