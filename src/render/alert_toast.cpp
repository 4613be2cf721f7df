/*
 * Turns a notification model into a card of text rows, shapes and pixel rectangles, and tells
 * which part of a finished card a point hits. draw_alert_toast first fixes the column count from
 * the area, then stacks text rows down to the buttons, because the row count decides the card's
 * height and so its position. Chips and the note are placed after that, since the plates need the
 * final origin, and the rows are moved into the result last. alert_toast_part reads the rectangles
 * of the layout it is given, so hits follow that layout and no other state.
 */
#include "render/alert_toast.h"

#include <algorithm>
#include <string>

#include "render/chip_row.h"
#include "render/hit_rects.h"
#include "render/overlay_text.h"
#include "render/pixel_math.h"

namespace vexa::render {
namespace {

constexpr std::uint32_t kMaxColumns = 44;
constexpr std::size_t kMaxBodyLines = 3;
// Longer outside texts are cut before shaping: nothing past this could show.
constexpr std::size_t kShapeLimit = 4096;

// An all-blank text comes back empty, which is how the caller recognises a blank title, subtitle
// or body.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view bounded(std::string_view s) {
  if (s.size() <= kShapeLimit) return s;
  // s[end] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx) the cut
  // moves back, so a character is dropped whole and never split.
  std::size_t end = kShapeLimit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

// Cut to `width` columns, ending in "…" when anything was cut.
CellRow cut(CellRow cells, std::uint32_t width, std::uint32_t color, std::uint8_t style,
            bool force_mark = false) {
  // force_mark is for rows that fit but stand for a longer text: they still get the mark, and lose
  // cells only if it has no free column.
  if (!force_mark && right_edge(cells) <= width) return cells;
  while (!cells.empty() && right_edge(cells) + 1 > width) cells.pop_back();
  place_cells(cells, shape_cells("…", color, style), right_edge(cells));
  return cells;
}

}  // namespace

std::optional<AlertToastLayout> draw_alert_toast(const UiPalette& palette,
                                                 const AlertToastModel& model,
                                                 const PixelRect& area, bool portrait,
                                                 float font_px, const CellMetrics& metrics) {
  // Bounding comes before trimming, so neither scanning nor shaping goes past the limit, even for
  // a huge title.
  const std::string_view title = trim(bounded(model.title));
  if (title.empty()) return std::nullopt;
  const std::uint32_t cw = std::max<std::uint32_t>(metrics.width, 1);
  const std::uint32_t ch = std::max<std::uint32_t>(metrics.height, 1);
  const std::uint32_t t = std::max<std::uint32_t>((cw + 6) / 12, 1);
  const std::uint32_t h2 = std::max<std::uint32_t>(ch / 2, 1);
  // Four columns are held back: two for the card's own side padding and two for space around it.
  // With 10 px cells, a 1200 px area gives (1200 - 40) / 10 = 116 columns, capped at 44 in
  // landscape, while a 400 px portrait area uses all 36.
  const std::uint32_t fit = sat_sub(area.width, 4 * cw) / cw;
  const std::uint32_t cols = portrait ? std::max<std::uint32_t>(fit, 1)
                                      : (fit == 0 ? 1 : std::min(fit, kMaxColumns));
  const std::uint32_t text = palette.text.color.packed;
  const std::uint32_t muted = palette.text_muted.color.packed;

  std::vector<CellRow> rows;
  rows.push_back(cut(shape_cells(title, text, kCellBold), cols, text, kCellBold));
  const std::string_view body = model.body ? trim(bounded(*model.body)) : std::string_view{};
  if (model.subtitle) {
    // Compared with the body after both are trimmed and bounded, so a subtitle that only repeats
    // the body takes no row.
    const std::string_view subtitle = trim(bounded(*model.subtitle));
    if (!subtitle.empty() && subtitle != body) {
      const std::uint32_t accent = palette.accent_text.color.packed;
      rows.push_back(cut(shape_cells(subtitle, accent, kCellBold), cols, accent, kCellBold));
    }
  }
  if (!body.empty()) {
    // Wrapping goes on until there are more than kMaxBodyLines lines: the extra line is the only
    // sign that text was left out, and stopping there spares wrapping the rest.
    std::vector<CellRow> lines;
    for (std::size_t start = 0; start <= body.size() && lines.size() <= kMaxBodyLines;) {
      // The last paragraph has no newline, so find gives npos and min turns it into the body's
      // size; start then passes the size and ends the loop.
      const std::size_t end = std::min(body.find('\n', start), body.size());
      wrap_paragraph(shape_cells(body.substr(start, end - start), text), cols, lines);
      start = end + 1;
    }
    if (lines.size() > kMaxBodyLines) {
      lines.resize(kMaxBodyLines);
      lines.back() = cut(std::move(lines.back()), cols, text, kCellRegular, true);
    }
    // Wrapped cells keep their paragraph columns; each row starts at 0.
    for (CellRow& line : lines) {
      CellRow fresh;
      place_cells(fresh, std::move(line), 0);
      rows.push_back(std::move(fresh));
    }
  }
  if (model.detail) rows.push_back(cut(shape_cells(*model.detail, muted, kCellItalic), cols, muted, kCellItalic));

  std::vector<Chip> chips;
  // Runs parallel to chips: a ChipPlace's index picks the label from one and the button kind from
  // the other, so push to both together.
  std::vector<std::uint8_t> kinds;
  if (model.show_label) {
    chips.push_back({std::string(*model.show_label), std::nullopt, true, false,
                     model.hovered_button == kToastShow});
    kinds.push_back(kToastShow);
  }
  chips.push_back({std::string(model.dismiss_label), std::nullopt, false, false,
                   model.hovered_button == kToastDismiss});
  kinds.push_back(kToastDismiss);
  const std::vector<ChipPlace> places = layout_chips(chips, cols);
  std::uint32_t lines = 0;
  std::uint32_t first_end = 0;
  for (const ChipPlace& p : places) {
    lines = std::max(lines, p.line);
    if (p.line == 0) first_end = std::max(first_end, p.column + p.width);
  }
  const std::size_t first_button_row = rows.size();
  // p.line counts from 0 and chip lines are set two rows apart, so a highest line of 1 needs 2 * 1
  // + 1 = 3 rows. The rows must exist before draw_chip writes into them.
  rows.resize(rows.size() + 2 * lines + 1);

  const std::uint32_t n = static_cast<std::uint32_t>(rows.size());
  const std::uint32_t w = sat_add(sat_mul(cols, cw), 2 * cw);
  const std::uint32_t bottom_pad = ch / 3 + cw;
  const std::uint32_t h = sat_add(sat_add(cw, sat_mul(n, ch)), bottom_pad);
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  if (portrait) {
    x = sat_add(area.x, sat_sub(area.width, w) / 2);
    y = sat_add(area.y, h2);
  } else {
    // One column stays free on the right and half a row below. If the card is larger than the
    // area, max pins it to the area's top-left corner.
    x = std::max(area.x, sat_sub(sat_add(area.x, area.width), sat_add(w, cw)));
    y = std::max(area.y, sat_sub(sat_add(area.y, area.height), sat_add(h, h2)));
  }

  AlertToastLayout out;
  const ChipGrid grid{sat_add(x, cw), sat_add(y, cw), cw, ch};
  for (const ChipPlace& p : places) {
    const std::uint32_t row = static_cast<std::uint32_t>(first_button_row) + 2 * p.line;
    const PixelRect plate =
        draw_chip(chips[p.index], p.column, row, grid, palette, rows[row], out.content.shapes);
    out.buttons.push_back({plate, kinds[p.index]});
  }
  if (model.note) {
    CellRow note = shape_cells(*model.note, muted, kCellItalic);
    const std::uint32_t width = cells_width(note);
    // The note needs two free columns after the first chip line, otherwise it is left out. A
    // 12-column note in 44 columns starts at column 32.
    if (cols >= (places.empty() ? 2 : first_end + 2) + width) {
      place_cells(rows[first_button_row], std::move(note), cols - width);
    }
  }

  OverlayContent& c = out.content;
  c.text_rows = std::move(rows);
  c.rect = {x, y, w, h};
  c.grid = {x, y, w, h, cw, ch, cw, cw, cw, bottom_pad,
            static_cast<float>(metrics.baseline + metrics.descent),
            static_cast<std::uint16_t>(std::clamp<std::uint32_t>(sat_sub(w, 2 * cw) / cw, 1, 65'535)),
            static_cast<std::uint16_t>(std::clamp<std::uint32_t>(n, 1, 65'535))};
  c.metrics = metrics;
  c.font_px = font_px;
  c.surface_color = palette.surface_raised.color.rgba;
  c.edge_color = palette.accent.rgba;
  const std::uint32_t b = std::max<std::uint32_t>(ch / 12, 2);
  // Inset by t from the sides and the bottom. With 20 px rows, t = 1 and b = 2, so a card ending
  // at y = 790 has its bar at 787 and 788.
  out.bar = {sat_add(x, t), sat_sub(sat_add(y, h), t + b), sat_sub(w, 2 * t), b};
  out.gap = h2;
  return out;
}

std::uint8_t alert_toast_part(const AlertToastLayout& layout, float x, float y) {
  if (!rect_contains(layout.content.rect, x, y)) return kToastOutside;
  // Buttons lie inside the card, so they are tried before the body answer.
  for (const ToastButton& b : layout.buttons) {
    if (rect_contains(b.rect, x, y)) return b.kind;
  }
  return kToastBody;
}

}  // namespace vexa::render
