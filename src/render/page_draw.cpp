// draw_page: a page as a card of text rows. Top to bottom: the header (header button, title,
// status badge), the subtitle, the banner, the tab strip, the body (a list, a document, or the
// empty message), the description and the footer buttons. A card in the window is as large as
// its content and centred (a file list as large as the window lets it be), and no smaller than
// it has been while its page is open, growing from where its buttons were; a page in a pane
// fills it.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "render/overlay_math.h"
#include "render/chip_row.h"
#include "render/overlay_text.h"
#include "render/page_form.h"
#include "render/page_model.h"
#include "render/page_preview.h"

namespace vexa::render {
namespace {

// The most columns for a card in a window; a pane may use kPaneColumns, or all it has for a wide
// list.
constexpr std::uint32_t kCardColumns = 72;
constexpr std::uint32_t kPaneColumns = 100;
// A card is not made narrower than this for short content, but the columns the window has still
// win.
constexpr std::uint32_t kMinColumns = 36;
constexpr std::uint32_t kFormColumns = 48;
// The empty message and the description ask for at most this much width; longer ones wrap instead
// of widening the card.
constexpr std::uint32_t kTextCap = 48;
// Longer lists are not measured row by row: their card takes every column.
constexpr std::uint64_t kMeasuredRows = 512;

// At m = 0 the result is the base, at m = 1 the target. The alpha is always 1, whatever the inputs
// had.
Rgba mix(Rgba base, Rgba target, float m) {
  return {base.r + (target.r - base.r) * m, base.g + (target.g - base.g) * m,
          base.b + (target.b - base.b) * m, 1.0f};
}

// The Rec. 709 weights applied to the components as they are; used only to tell a light background
// from a dark one.
float luminance(Rgba c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Measures by the same shaping that draws the text, so a measured width and a drawn one agree. The
// colour does not matter here.
std::uint32_t cells_of(std::string_view text) { return cells_width(shape_cells(text, 0)); }

Chip chip_of(const PageButton& b) { return {b.label, b.key_position, b.primary, b.disabled, false}; }

std::vector<Chip> chips_of(const std::vector<PageButton>& buttons) {
  std::vector<Chip> chips;
  chips.reserve(buttons.size());
  for (const PageButton& b : buttons) chips.push_back(chip_of(b));
  return chips;
}

// The buttons shown: all when they fit; else the last ones go behind "More", disabled only
// when every one behind it is. A single button is never folded.
std::vector<PageButton> fold_buttons(const std::vector<PageButton>& buttons,
                                     std::uint32_t columns, bool& folded, std::uint64_t& kept) {
  // Drops buttons from the end one at a time until the rest and "More" fit on one line. With three
  // buttons it tries two and "More", then one and "More", and takes the latter even if it is too
  // wide. When folded, kept is also the index of "More" in the returned row.
  folded = false;
  kept = buttons.size();
  if (buttons.size() < 2 || buttons_fit(columns, buttons)) return buttons;
  for (std::size_t keep = buttons.size() - 1; keep >= 1; --keep) {
    std::vector<PageButton> row(buttons.begin(), buttons.begin() + static_cast<std::ptrdiff_t>(keep));
    const bool all_disabled = std::all_of(buttons.begin() + static_cast<std::ptrdiff_t>(keep),
                                          buttons.end(), [](const PageButton& b) { return b.disabled; });
    row.push_back({base::text_string(base::TextId::More), std::nullopt, false, all_disabled, false});
    if (buttons_fit(columns, row) || keep == 1) {
      folded = true;
      kept = keep;
      return row;
    }
  }
  return buttons;
}

// Rows are made when first asked for, so parts of the page can be written in any order and gaps
// stay empty rows. A call that grows the vector ends the references handed out before it, so take
// a row afresh for each use.
struct Canvas {
  std::vector<CellRow> rows;
  CellRow& row(std::size_t i) {
    if (rows.size() <= i) rows.resize(i + 1);
    return rows[i];
  }
};

}  // namespace

// In a window, four cells are held back: the card's padding is one cell on each side, and another
// on each side stays free outside it. With 800 px and cells of 10 px, 76 columns are usable and
// the cap makes them 72. A pane gives up only its own padding. The result is at least 1, even for
// an empty rectangle.
std::uint16_t page_column_count(const PixelRect& rect, std::uint32_t cell_width,
                                bool pixel_padding, std::uint32_t padding_px, bool wide_list) {
  const std::uint32_t cw = std::max<std::uint32_t>(cell_width, 1);
  std::uint32_t usable = 0;
  std::uint32_t cap = kCardColumns;
  if (pixel_padding) {
    usable = sat_sub(rect.width, sat_mul(2, padding_px));
    cap = wide_list ? 65'535 : kPaneColumns;
  } else {
    usable = sat_sub(rect.width, sat_mul(4, cw));
  }
  return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(usable / cw, 1, cap));
}

// Lays the chips out as the footer will and looks at the line of the last one, so this answer and
// the drawn page cannot differ. No buttons fit any width.
bool buttons_fit(std::uint32_t columns, const std::vector<PageButton>& buttons) {
  const std::vector<ChipPlace> places = layout_chips(chips_of(buttons), columns);
  return places.empty() || places.back().line == 0;
}

// Works in a fixed order, as each step needs the one before: the width from the content, then the
// texts wrapped to it, the rows above the body, the body's height, the card, and only then the
// drawing. What stays put goes to the fixed layer. The body, tab labels, selection and scroll
// thumb become contents of their own with a clip, so that they can move without the rest. Hit
// rectangles for rows and tabs are given as if nothing were scrolled.
PageLayout draw_page(const PageModel& model, const UiPalette& palette, const PixelRect& rect,
                     float scale, const CellMetrics& metrics, float font_px, OverlaySlotId slot) {
  (void)scale;
  PageLayout out;
  out.slot = slot;
  // A zero metric would make the divisions below divide by zero.
  const std::uint32_t cw = std::max<std::uint32_t>(metrics.width, 1);
  const std::uint32_t ch = std::max<std::uint32_t>(metrics.height, 1);
  out.cell_width = cw;
  out.cell_height = ch;
  const bool pane = model.pixel_padding;
  const std::uint32_t pad = pane ? model.padding_px : cw;
  const std::uint32_t columns =
      page_column_count(rect, cw, pane, model.padding_px, model.wide_list);

  const std::uint32_t text = palette.text.color.packed;
  const std::uint32_t muted = palette.text_muted.color.packed;
  const std::uint32_t faint = palette.text_faint.color.packed;
  const std::uint32_t accent = palette.accent.packed;
  const std::uint32_t danger = palette.danger.color.packed;

  // The header button: "Esc" on a card, "←" in a pane that can go back.
  const std::optional<std::string_view> header_label =
      pane ? (model.back_enabled ? std::optional(base::text(base::TextId::BackArrow)) : std::nullopt)
           : std::optional(base::text(base::TextId::EscKey));
  // The label and two columns of room, so "Esc" takes 5; 0 when there is no button.
  const std::uint32_t header_width = header_label ? cells_of(*header_label) + 2 : 0;
  const bool has_rows = model.list_total > 0;
  // Also true for a list without rows, which shows the empty message.
  const bool is_list = !model.has_document && model.field_count == 0;

  // Width.
  // A file list in a window is as large as it can be, whatever rows it has so far, so that it
  // stays put while they load.
  std::uint32_t width = columns;
  if (!pane && !model.wide_list) {
    std::uint32_t widest = cells_of(model.title) + header_width + 1;
    // The three extra columns are for the bullet, the space after it and a gap before the badge.
    if (model.status_badge) widest += cells_of(model.status_badge->text) + 3;
    if (model.subtitle) widest = std::max(widest, cells_of(*model.subtitle) + 2);
    if (model.list_total > kMeasuredRows) {
      widest = columns;
    } else {
      for (const PageRowView& row : model.list_rows) {
        std::uint32_t w = cells_of(row.title);
        // In the one-line style title and detail stand side by side with two columns between them;
        // otherwise they are stacked and the wider one counts.
        if (model.list_style) w += cells_of(row.detail) + 2;
        else w = std::max(w, cells_of(row.detail));
        widest = std::max(widest, w + 2);
      }
    }
    std::uint32_t tabs = 0;
    // Each tab takes its label, a blank column on both sides and one column to the next tab.
    for (const std::string& tab : model.tabs) tabs += cells_of(tab) + 3;
    widest = std::max(widest, tabs);
    if (!has_rows && is_list) widest = std::max(widest, std::min(cells_of(model.empty_message), kTextCap));
    if (model.description) widest = std::max(widest, std::min(cells_of(*model.description), kTextCap));
    std::uint32_t buttons = 0;
    for (const PageButton& b : model.buttons) buttons += chip_width(chip_of(b)) + 1;
    widest = std::max(widest, buttons);
    if (model.field_count > 0) {
      widest = std::max({widest, kFormColumns, form_comfortable_columns(model.form)});
    }
    if (model.has_document) widest = std::max<std::uint32_t>(widest, std::min<std::uint32_t>(model.document_width, columns));
    // The upper bound is applied last: when the window has only 30 columns the card gets 30,
    // although the least is 36.
    width = std::min(std::max({widest, kMinColumns, model.least_columns}), columns);
  }

  // Needs the final width, so the folding cannot come earlier. From here on the folded row is used
  // and not model.buttons.
  const std::vector<PageButton> buttons =
      fold_buttons(model.buttons, width, out.buttons_folded, out.buttons_kept);
  const std::vector<ChipPlace> places = layout_chips(chips_of(buttons), width);
  // Lines of buttons have an empty row between them: two lines take 2 * 1 + 1 = 3 rows.
  const std::uint32_t button_rows = places.empty() ? 0 : 2 * places.back().line + 1;

  const std::vector<CellRow> banner =
      model.banner ? flow_text(model.banner->text, width, model.banner->danger ? danger : accent, accent)
                   : std::vector<CellRow>{};
  const std::vector<CellRow> description =
      model.description ? flow_text(*model.description, width, muted, accent) : std::vector<CellRow>{};
  const std::uint32_t banner_lines = static_cast<std::uint32_t>(banner.size());

  // Rows above the body. A form keeps a line for its message, so that a check message that
  // comes does not move the fields under the pointer.
  const bool keeps_message_line = model.field_count > 0;
  const std::uint32_t message_lines =
      std::max<std::uint32_t>(banner_lines, keeps_message_line ? 1 : 0);
  // Shifts the rows below the title: one more for the gap before a banner, one less without a
  // subtitle. With a subtitle and a one-line banner b is 1, the banner is on row 3 and the body
  // starts at row 5. With neither b is -1 and the body starts at row 2. It is never below -1, so
  // the casts that follow stay positive.
  const int b = (model.banner || keeps_message_line ? 1 : 0) - (model.subtitle ? 0 : 1);
  const std::uint32_t banner_row = static_cast<std::uint32_t>(2 + b);
  const bool tabs = !model.tabs.empty();
  const std::uint32_t tab_row = static_cast<std::uint32_t>(b + 3) + message_lines;
  std::uint32_t body_row = static_cast<std::uint32_t>(b + 3) + message_lines + (tabs ? 2 : 0);
  const std::uint32_t vpad = 2 * std::max<std::uint32_t>(ch / 2, 1);
  // The cell rows that fit once margins, padding and the extra third of a row at the top are taken
  // off. In a window 600 px high, with rows of 20 px and a padding of 10 px, that is (600 - 20 -
  // 20 - 6) / 20 = 27.
  const std::uint32_t available =
      sat_sub(rect.height, (pane ? 0 : vpad) + 2 * pad + ch / 3) / ch;
  const terminal::RgbaImage* picture = model.preview_image.get();
  const PreviewPlace preview = place_preview(picture != nullptr ? picture->width : 0,
                                             picture != nullptr ? picture->height : 0,
                                             model.preview_placeholder.has_value(), width * cw, available, ch);
  const std::uint32_t preview_row = body_row;
  body_row += preview.rows;

  // The body's rows.
  const bool list_page = is_list && has_rows;
  // List rows are taller than the cell by an even number of pixels, about a third: 20 px become
  // 26, 16 px become 20. From here heights in list rows and in cell rows differ and have to be
  // converted.
  const std::uint32_t row_h = list_page ? ch + ((ch / 3) & ~1u) : ch;
  bool one_line = model.list_style;
  if (one_line) {
    for (const PageRowView& row : model.list_rows) {
      // One pair that is too wide puts the whole list on two lines. Positions are computed as
      // index times per_item, which needs the same height for every item.
      if (cells_of(row.title) + cells_of(row.detail) + 2 > width) one_line = false;
    }
  }
  const std::uint64_t per_item = one_line ? 1 : 2;
  std::vector<CellRow> empty;
  // Counted in rows of row_h, not in cell rows.
  std::uint64_t needed = 1;
  if (model.has_document) {
    needed = std::clamp<std::uint64_t>(model.document_total, 1, 65'535);
  } else if (model.field_count > 0) {
    needed = std::uint64_t{form_line_count(model.form, {0, 0, cw, ch, static_cast<std::uint16_t>(width), pane})} + 1;
  } else if (has_rows) {
    needed = per_item * model.list_total;
  } else {
    empty = flow_text(model.empty_message, width, muted, accent);
    needed = std::max<std::uint64_t>(empty.size(), 1);
  }
  // The rows from the end of the body to the end of the buttons: the gap, the description, an
  // empty row between it and the buttons, and the buttons. The same gaps are used for desc_row and
  // button_row below, so change them together.
  const std::uint32_t after_body = (model.field_count > 0 ? 1 : 2) +
                                   static_cast<std::uint32_t>(description.size()) +
                                   (button_rows > 0 ? (description.empty() ? 0 : 1) + button_rows : 0);
  // Turns the free cell rows into body rows: 20 free rows of 20 px hold 400 / 26 = 15 list rows.
  // One row is shown even when there is no room.
  const std::uint64_t fit = std::max<std::uint64_t>(
      std::uint64_t{sat_sub(available, body_row + after_body)} * ch / row_h, 1);
  const std::uint64_t body_rows = pane || model.wide_list ? fit : std::min(fit, needed);
  const std::uint32_t body_px = static_cast<std::uint32_t>(std::min<std::uint64_t>(body_rows * row_h, 0x7FFF'FFFF));

  // The card. Rows below the body stay on the cell grid: the body takes whole cell rows. Rows a
  // card had before go above its buttons.
  const std::uint32_t body_cells = (body_px + ch - 1) / ch;
  // The empty rows that bring the card up to its least height, as far as the window has room; none
  // once the content is taller by itself.
  const std::uint32_t kept_rows =
      pane ? 0 : sat_sub(std::min<std::uint32_t>(model.least_rows, available), body_row + after_body + body_cells);
  // Leaves out the body's own cells, which are added wherever the full height is needed.
  const std::uint32_t total_rows = body_row + after_body + kept_rows;
  const std::uint32_t content_px = width * cw;
  PixelRect card;
  if (pane) {
    card = rect;
  } else {
    card.width = std::min(rect.width, content_px + 2 * pad);
    card.height = std::min(rect.height, (total_rows + body_cells) * ch + 2 * pad + ch / 3);
    card.x = rect.x + sat_sub(rect.width, card.width) / 2;
    card.y = rect.y + sat_sub(rect.height, card.height) / 2;
    if (model.kept_card) {
      // The bottom edge is held and the card grows upwards: a kept card at y 100 with a height of
      // 300 ends at 400, so a new height of 340 puts it at y 60. The clamps keep it inside the
      // window when that has shrunk.
      const std::uint32_t bottom = model.kept_card->y + model.kept_card->height;
      card.x = std::clamp(model.kept_card->x, rect.x, rect.x + sat_sub(rect.width, card.width));
      card.y = std::clamp(sat_sub(bottom, card.height), rect.y, rect.y + sat_sub(rect.height, card.height));
    }
  }
  out.card = card;
  // A pane may have more columns than the page uses. The text is then centred in it: 116 columns
  // for a page of 100 at 10 px move the left edge by 80 px.
  const std::uint32_t fit_columns =
      pane ? std::min<std::uint32_t>(sat_sub(card.width, 2 * pad) / cw, 65'535) : width;
  const std::uint32_t left = card.x + pad + (pane ? (sat_sub(fit_columns, width) * cw) / 2 : 0);
  // The third of a row added here is the one counted in the available rows and in the card's
  // height.
  const std::uint32_t top = card.y + (pane ? std::min(rect.height / 16, pad) : pad) + ch / 3;
  // The grid row of a row counted past the body.
  const auto below = [&](std::uint32_t r) { return r + body_cells; };
  out.columns = static_cast<std::uint16_t>(width);
  out.rows = static_cast<std::uint16_t>(std::min<std::uint32_t>(total_rows + body_cells, 65'535));

  Canvas fixed;
  std::vector<OverlayShape> shapes;

  // Header.
  std::uint32_t title_room = sat_sub(width, header_width + 1);
  if (model.status_badge) {
    const std::uint32_t badge_color =
        model.status_badge->tone == 1 ? danger : model.status_badge->tone == 2 ? faint : accent;
    // Goes into row 0 ahead of the title although it stands to its right. The cells of that row
    // are therefore not in column order, and right_edge would not give its end.
    CellRow badge = shape_cells("\xe2\x97\x8f " + model.status_badge->text, badge_color);
    const std::uint32_t bw = cells_width(badge);
    place_cells(fixed.row(0), std::move(badge), sat_sub(width, bw + header_width));
    title_room = sat_sub(title_room, bw + 3);
  }
  // Only a pane has its button on the left, where the title must start after it.
  const std::uint32_t title_column = pane && model.back_enabled ? header_width : 0;
  place_cells(fixed.row(0), fit_cells(shape_cells(model.title, accent, kCellBold), title_room),
              title_column);
  if (header_label) {
    // On a card the button keeps one column free at the right: with 40 columns, "Esc" takes
    // columns 36 to 38.
    const std::uint32_t column = pane ? 0 : width - (header_width - 1);
    CellRow chip = shape_cells(*header_label, model.back_focused ? accent : faint);
    const std::uint32_t w = cells_width(chip);
    place_cells(fixed.row(0), std::move(chip), column);
    // The hit area is two columns wider than the label, starting one column before it where there
    // is one.
    out.back_button = PixelRect{left + sat_sub(column, 1) * cw, top, (w + 2) * cw, ch};
  }

  // Subtitle.
  if (model.subtitle) {
    if (model.subtitle_picker) {
      // Cut at the front, so that the end of the text stays readable; two columns are kept free
      // for the arrow.
      place_cells(fixed.row(1), fit_cells(shape_cells(*model.subtitle, faint), sat_sub(width, 2), true), 0);
      place_cells(fixed.row(1), shape_cells("\xe2\x96\xbe", faint), width - 1);
      out.subtitle_picker = PixelRect{left, top + ch, width * cw, ch};
    } else {
      place_cells(fixed.row(1), fit_cells(shape_cells(*model.subtitle, faint), width), 0);
    }
  }

  // Banner.
  for (std::uint32_t i = 0; i < banner_lines; ++i) {
    place_cells(fixed.row(banner_row + i), banner[i], 0);
  }
  if (model.banner && model.banner->clickable && banner_lines > 0) {
    out.banner_action = PixelRect{left, top + banner_row * ch, width * cw, banner_lines * ch};
  }

  // Tab strip.
  if (tabs) {
    // The labels are laid out at full length from column 0 in a content of their own and clipped
    // to this band, so a strip wider than the page can scroll sideways.
    const PixelRect band{left, top + tab_row * ch, width * cw, ch};
    OverlayContent labels;
    TabStripView strip;
    CellRow row;
    std::uint32_t column = 0;
    for (std::size_t i = 0; i < model.tabs.size(); ++i) {
      const bool selected = i == model.selected_tab;
      CellRow label = shape_cells(model.tabs[i], selected ? accent : muted, selected ? kCellBold : kCellRegular);
      const std::uint32_t w = cells_width(label) + 2;
      place_cells(row, std::move(label), column + 1);
      const PixelRect chip{band.x + column * cw, band.y, w * cw, ch};
      strip.tabs.push_back({chip, i});
      if (selected) {
        const std::uint32_t t = overlay_stroke(cw);
        labels.shapes.push_back({{chip.x, chip.y + ch - t, chip.width, t}, palette.accent.rgba, false});
      }
      if (model.focused_tab == i) {
        labels.highlight = OverlayHighlight{chip, palette.accent_tint.color.rgba, true};
      }
      column += w + 1;
    }
    // Takes off the gap after the last tab. Labels of 4, 6 and 5 columns make 6 + 1 + 8 + 1 + 7 =
    // 23; on a page of 20 columns the strip scrolls by 3 columns.
    const std::uint32_t total = column > 0 ? column - 1 : 0;
    strip.rect = band;
    strip.horizontal = true;
    strip.max_scroll = static_cast<float>(sat_sub(total, width) * cw);
    labels.text_rows.push_back(std::move(row));
    // At least as wide as the band, also when the tabs are few.
    labels.rect = PixelRect{band.x, band.y, std::max(total, width) * cw, ch};
    labels.grid = {band.x, band.y, labels.rect.width, ch, cw, ch, 0, 0, 0, 0,
                   static_cast<float>(metrics.baseline + metrics.descent),
                   static_cast<std::uint16_t>(std::max<std::uint32_t>(total, 1)), 1};
    labels.metrics = metrics;
    labels.font_px = font_px;
    labels.surface_color = Rgba{0, 0, 0, 0};
    labels.clip = band;
    labels.animate = true;
    out.drawn_tab_scroll = model.tab_scroll;
    if (strip.max_scroll > 0.0f) {
      // The arrows are written to the fixed rows, as they must not scroll with the labels. Half a
      // pixel of slack at both ends keeps an arrow from staying when the scroll has as good as
      // arrived.
      if (model.tab_scroll > 0.5f) {
        place_cells(fixed.row(tab_row), shape_cells("\xe2\x97\x82", faint), 0);
        out.tab_arrows.push_back({{left, band.y, cw, ch}, 0, 0});
      }
      if (model.tab_scroll < strip.max_scroll - 0.5f) {
        place_cells(fixed.row(tab_row), shape_cells("\xe2\x96\xb8", faint), width - 1);
        out.tab_arrows.push_back({{left + (width - 1) * cw, band.y, cw, ch},
                                  static_cast<std::uint16_t>(width - 1), 1});
      }
    }
    out.tab_strip = std::move(strip);
    out.tab_labels = std::move(labels);
  }

  // Preview: the picture framed in the accent colour one pixel outside it, else the placeholder.
  std::optional<OverlayImage> preview_picture;
  if (preview.picture) {
    const PixelRect& at = *preview.picture;
    const PixelRect placed{left + at.x, top + preview_row * ch + at.y, at.width, at.height};
    preview_picture = OverlayImage{model.preview_image, placed};
    // Four strips of one pixel rather than one filled rectangle, so the frame does not cover the
    // picture.
    const PixelRect frame{sat_sub(placed.x, 1), sat_sub(placed.y, 1), placed.width + 2, placed.height + 2};
    for (const PixelRect& side : {PixelRect{frame.x, frame.y, frame.width, 1},
                                  PixelRect{frame.x, frame.y + frame.height - 1, frame.width, 1},
                                  PixelRect{frame.x, frame.y, 1, frame.height},
                                  PixelRect{frame.x + frame.width - 1, frame.y, 1, frame.height}}) {
      shapes.push_back({side, palette.accent.rgba, false});
    }
  } else if (model.preview_placeholder) {
    CellRow placeholder = fit_cells(shape_cells(*model.preview_placeholder, muted, kCellItalic), width);
    const std::uint32_t w = cells_width(placeholder);
    // The placeholder was cut to the width before, so this subtraction cannot go below zero.
    place_cells(fixed.row(preview_row + preview.placeholder_row), std::move(placeholder), (width - w) / 2);
  }

  // Body, with the pull's hint behind its first row.
  if (model.pull_text) {
    CellRow hint = fit_cells(shape_cells(*model.pull_text, muted), width);
    const std::uint32_t w = cells_width(hint);
    place_cells(fixed.row(body_row), std::move(hint), (width - w) / 2);
  }
  const PixelRect viewport{left, top + body_row * ch, width * cw, body_px};
  // A body with more room than content counts as full, which makes the scroll range 0. With 40
  // rows needed, 15 shown and 26 px a row, the range is 1040 - 390 = 650 px.
  const std::uint64_t total_body = std::max<std::uint64_t>(needed, body_rows);
  out.body.viewport = viewport;
  out.body.vertical = true;
  out.body.max_scroll =
      static_cast<float>(sat_sub(static_cast<std::uint32_t>(std::min<std::uint64_t>(total_body * row_h, 0xFFFF'FFFF)), body_px));
  out.text_row_height = static_cast<float>(list_page ? row_h * per_item : ch);
  OverlayContent body;
  body.metrics = metrics;
  body.font_px = font_px;
  body.surface_color = Rgba{0, 0, 0, 0};
  body.clip = viewport;
  body.animate = true;
  std::uint64_t first_row = 0;
  if (list_page) {
    // The model holds only a window of the list. Text rows are numbered within that window, while
    // rectangles are placed by the index in the whole list: item 100 with two lines of 26 px uses
    // text row 0 but lies 5200 px below the viewport's top.
    first_row = model.list_first * per_item;
    for (std::size_t i = 0; i < model.list_rows.size(); ++i) {
      const PageRowView& view = model.list_rows[i];
      const std::uint64_t index = model.list_first + i;
      const bool focused = model.focused_row == index;
      const std::size_t r = i * per_item;
      if (body.text_rows.size() < r + per_item) body.text_rows.resize(r + per_item);
      const std::uint32_t menu_room = view.has_menu ? 2 : 0;
      const std::uint32_t room = sat_sub(width, menu_room + 1);
      CellRow title = fit_cells(shape_cells(view.title, focused ? palette.accent_text.color.packed : text), room);
      const std::uint32_t tw = cells_width(title);
      place_cells(body.text_rows[r], std::move(title), 1);
      if (one_line) {
        // The title takes its room first and the detail gets what is left after a gap of two
        // columns, set against the right edge of the room.
        CellRow detail = fit_cells(shape_cells(view.detail, muted), sat_sub(room, tw + 2));
        const std::uint32_t dw = cells_width(detail);
        place_cells(body.text_rows[r], std::move(detail), 1 + sat_sub(room, dw));
      } else {
        place_cells(body.text_rows[r + 1], fit_cells(shape_cells(view.detail, muted), room), 1);
      }
      // Held below the 32-bit limit with 65,536 to spare, so adding the viewport's top does not
      // wrap around to the top of the list.
      const std::uint32_t item_y = viewport.y + static_cast<std::uint32_t>(std::min<std::uint64_t>(index * per_item * row_h, 0xFFFF'0000));
      const PixelRect item{viewport.x, item_y, viewport.width, static_cast<std::uint32_t>(per_item * row_h)};
      out.list_rows.push_back({item, index});
      out.body.items.push_back({item, index});
      if (view.has_menu) {
        place_cells(body.text_rows[r], shape_cells("\xe2\x8b\xae", faint), width - 1);
        // The area to press is two columns wide and as high as the item, larger than the sign
        // itself.
        out.row_menus.push_back({{viewport.x + (width - 2) * cw, item_y, 2 * cw, item.height}, index});
      }
      if (focused) {
        body.highlight = OverlayHighlight{item, palette.accent_tint.color.rgba, model.keyboard_mode};
      }
    }
  } else if (model.has_document) {
    first_row = model.document_first;
    for (const std::string_view line : model.document_lines) {
      body.text_rows.push_back(fit_cells(shape_cells(line, text), width));
    }
    out.text_view = {left, viewport.y, static_cast<float>(ch), viewport, 1};
    if (model.text_selection) {
      // The selection is placed like the lines: by their number in the whole document, not in the
      // window held by the model.
      const std::uint32_t first = static_cast<std::uint32_t>(std::min<std::uint64_t>(model.document_first, 0xFFFF'0000));
      const TextBlock block{first, left, viewport.y + static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} * ch, 0xFFFF'0000)), cw, ch};
      OverlayContent selected;
      for (const ColorSpan& span :
           text_selection_spans(palette, *model.text_selection, model.document_lines, block, model.selection_handles)) {
        selected.shapes.push_back({span.rect, span.color, false});
      }
      selected.rect = viewport;
      selected.grid = {viewport.x, viewport.y, viewport.width, viewport.height, cw, ch, 0, 0, 0, 0, 0.0f, 1, 1};
      selected.metrics = metrics;
      selected.font_px = font_px;
      selected.surface_color = Rgba{0, 0, 0, 0};
      selected.clip = viewport;
      out.selection = std::move(selected);
    }
  } else if (model.field_count > 0) {
    const FormGrid grid{viewport.x, viewport.y, cw, ch, static_cast<std::uint16_t>(width), pane};
    draw_page_form(model.form, grid, palette, body.text_rows, body.shapes, out);
  } else {
    for (std::size_t i = 0; i < empty.size(); ++i) {
      // The message is centred line by line in a pane and starts at the left edge on a card.
      const std::uint32_t column = pane ? sat_sub(width, cells_width(empty[i])) / 2 : 0;
      CellRow line;
      for (OverlayCell cell : empty[i]) {
        cell.style = kCellItalic;
        line.push_back(std::move(cell));
      }
      CellRow placed;
      place_cells(placed, std::move(line), column);
      body.text_rows.push_back(std::move(placed));
    }
  }
  // An empty body still gets one row, so that its rectangle and grid have a height.
  const std::uint32_t window_rows = static_cast<std::uint32_t>(std::max<std::size_t>(body.text_rows.size(), 1));
  // Moves the loaded window down to where its first row lies in the whole body; scrolling then
  // brings it into the viewport.
  body.rect = PixelRect{viewport.x, viewport.y + static_cast<std::uint32_t>(std::min<std::uint64_t>(first_row * row_h, 0xFFFF'0000)),
                        viewport.width, window_rows * row_h};
  body.grid = {body.rect.x, body.rect.y, body.rect.width, body.rect.height, cw, row_h, 0, 0, 0, 0,
               static_cast<float>(metrics.baseline + metrics.descent),
               static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(std::min<std::uint32_t>(window_rows, 65'535))};
  // The selected text again over its highlight, which would hide the body's own.
  if (out.selection) {
    // Has to copy here, since the body is moved away right after. Rectangle and grid are taken
    // over too, so that the repeated text falls exactly on the first.
    out.selection->text_rows = body.text_rows;
    out.selection->rect = body.rect;
    out.selection->grid = body.grid;
  }
  out.content = std::move(body);

  // Scroll bar, in the right padding strip.
  if (out.body.max_scroll > 0.0f) {
    const float v = static_cast<float>(viewport.height);
    const float m = out.body.max_scroll;
    const std::uint32_t bar = std::max<std::uint32_t>(3, pad / 4);
    // The thumb is to the viewport as the viewport is to the content: 390 px shown of 1040 px
    // gives about 146 px. It is never shorter than six times its breadth, nor longer than its
    // track.
    const float k = std::min(std::max(v * v / (m + v), 6.0f * static_cast<float>(bar)), v);
    const std::uint32_t x = left + width * cw + sat_sub(pad, bar) / 2;
    OverlayContent thumb;
    thumb.rect = PixelRect{x, viewport.y, bar, round_to_u32(k)};
    thumb.shapes.push_back({thumb.rect, palette.scrollbar.rgba, false});
    thumb.surface_color = Rgba{0, 0, 0, 0};
    thumb.clip = PixelRect{x, viewport.y, bar, viewport.height};
    thumb.grid = {x, viewport.y, bar, thumb.rect.height, cw, ch, 0, 0, 0, 0, 0.0f, 1, 1};
    thumb.metrics = metrics;
    thumb.font_px = font_px;
    out.scrollbar = std::move(thumb);
    // Pixels the thumb moves for each pixel scrolled: (390 - 146.25) / 650 = 0.375. At the largest
    // scroll the thumb thus ends at the bottom of the track. The branch makes sure that m is not
    // 0.
    out.scrollbar_ratio = (v - k) / m;
  }

  // Description and footer buttons, below the body.
  const std::uint32_t desc_row = body_row + (model.field_count > 0 ? 1 : 2);
  for (std::size_t i = 0; i < description.size(); ++i) {
    CellRow line;
    for (OverlayCell cell : description[i]) {
      cell.style = kCellItalic;
      line.push_back(std::move(cell));
    }
    CellRow placed;
    place_cells(placed, std::move(line), 0);
    fixed.row(below(desc_row + static_cast<std::uint32_t>(i))) = std::move(placed);
  }
  const std::uint32_t button_row =
      desc_row + static_cast<std::uint32_t>(description.size()) + (description.empty() ? 0 : 1);
  // Buttons in a pane sit at its bottom; trailing ones go to the right edge.
  const std::uint32_t pane_rows = sat_sub(card.y + card.height, top + pad) / ch;
  // The buttons sit at the pane's bottom unless the content reaches further down; then they follow
  // it instead of covering it. On a card the kept empty rows come before them.
  const std::uint32_t footer_row =
      pane ? std::max(below(button_row), sat_sub(pane_rows, button_rows)) : below(button_row) + kept_rows;
  const std::uint32_t footer_y = top + footer_row * ch;
  const std::uint32_t t = overlay_stroke(cw);
  std::uint32_t trailing_shift = 0;
  if (pane && !places.empty()) {
    const ChipPlace& last = places.back();
    const bool any_trailing = std::any_of(places.begin(), places.end(), [&](const ChipPlace& p) {
      return p.line == last.line && buttons[p.index].trailing;
    });
    // How far the last chip is from the right edge: one at column 20 with a width of 8 on a page
    // of 40 gives 12. Every trailing button moves by the same amount, so their spacing stays.
    if (any_trailing) trailing_shift = sat_sub(width, last.column + last.width);
  }
  const ChipGrid chips{left, top, cw, ch};
  for (const ChipPlace& p : places) {
    const PageButton& button = buttons[p.index];
    const std::uint32_t column = p.column + (button.trailing ? trailing_shift : 0);
    const std::uint32_t row = footer_row + 2 * p.line;
    const PixelRect plate = draw_chip(chip_of(button), column, row, chips, palette, fixed.row(row), shapes);
    // The id is the index in the folded row, so an id equal to buttons_kept on a folded page means
    // "More".
    out.buttons.push_back({plate, p.index});
  }

  // Bands and separators.
  const Rgba background = pane ? palette.window_background.color.rgba : palette.surface.color.rgba;
  // Dark backgrounds get a stronger tint than light ones, and a card gets half of what a pane
  // gets.
  const float f = luminance(background) >= 0.5f ? 0.07f : 0.11f;
  const Rgba band = mix(background, palette.text.color.rgba, pane ? f : f / 2.0f);
  // The header reaches to the end of the lowest part it has: the tabs, else the subtitle, else the
  // title. A banner counts only when tabs come after it.
  const std::uint32_t header_end = top + (tabs ? tab_row + 1 : (model.subtitle ? 2 : 1)) * ch;
  const std::uint32_t band_x = sat_sub(left, pad);
  const std::uint32_t band_w = width * cw + 2 * pad;
  // Put at the front of the shapes, ahead of the chip plates and the picture's frame collected
  // before; the separators go to the end.
  shapes.insert(shapes.begin(), OverlayShape{{band_x, card.y, band_w, sat_sub(header_end, card.y)}, band, true});
  shapes.push_back({{left, header_end, width * cw, t}, palette.surface_strong.color.rgba, false});
  if (!places.empty()) {
    // With rows of 20 px the line is 10 + 3 = 13 px above the buttons, inside the empty row before
    // them.
    const std::uint32_t footer_top = sat_sub(footer_y, ch / 2 + ch / 6);
    shapes.insert(shapes.begin(), OverlayShape{{band_x, footer_top, band_w, sat_sub(card.y + card.height, footer_top)}, band, true});
    shapes.push_back({{left, footer_top, width * cw, t}, palette.surface_strong.color.rgba, false});
  }

  OverlayContent fixed_layer;
  fixed_layer.rect = card;
  fixed_layer.surface_color = background;
  fixed_layer.metrics = metrics;
  fixed_layer.font_px = font_px;
  fixed_layer.shapes = std::move(shapes);
  fixed_layer.image = std::move(preview_picture);
  if (!pane) {
    fixed_layer.edge_color = palette.surface_strong.color.rgba;
    // Only a card has a scrim and an edge; a pane fills the rectangle, so nothing is left around
    // it.
    fixed_layer.scrim = OverlayScrim{rect, palette.shadow.rgba};
  }
  if (model.focused_button) {
    for (const HitRect& hit : out.buttons) {
      // Compares with the ids of the buttons drawn. If the focused index is not among them, there
      // is no highlight.
      if (hit.id == *model.focused_button) {
        fixed_layer.highlight = OverlayHighlight{around(hit.rect, 2 * t), Rgba{0, 0, 0, 0}, true};
      }
    }
  }
  // The rows are counted before they are moved out on the next line; afterwards the size would no
  // longer be theirs.
  const std::uint32_t fixed_rows = static_cast<std::uint32_t>(std::max<std::size_t>(fixed.rows.size(), 1));
  fixed_layer.text_rows = std::move(fixed.rows);
  fixed_layer.grid = {left, top, width * cw, fixed_rows * ch, cw, ch, 0, 0, 0, 0,
                      static_cast<float>(metrics.baseline + metrics.descent),
                      static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(std::min<std::uint32_t>(fixed_rows, 65'535))};
  out.fixed = std::move(fixed_layer);
  return out;
}

}  // namespace vexa::render
