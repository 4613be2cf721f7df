/*
 * Turns a session into preview content, and that content into an overlay card. session_preview
 * chooses the source: a browser pane's picture or placeholder, else the top page of the session,
 * else its terminal's screen. session_preview_card then draws whichever alternative the content
 * holds. The drawing and preview_card_columns both measure the room through card_cells, so the
 * column count a caller steps by agrees with the room the card is given. The first shown column is
 * the caller's to keep and is passed in for each card.
 */
#include "app/pages/session_preview.h"

#include <algorithm>

#include "app/browser/browser_panes.h"
#include "app/model/page.h"
#include "app/model/session_ops.h"
#include "app/pages/page_stacks.h"
#include "render/grid_layout.h"
#include "render/overlay_text.h"
#include "terminal/render_snapshot.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

constexpr std::uint32_t kMinColumns = 20;

struct CardCells {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t columns;  // of text inside the frame
};

// The cell size, when the room holds a card of 20 columns and one line inside its frame.
std::optional<CardCells> card_cells(const render::CellMetrics& cell, const render::PixelRect& room) {
  // A cell size of zero is raised to one pixel, as the room is divided by it here and in the card
  // builders.
  const std::uint32_t cw = std::max(cell.width, 1u);
  const std::uint32_t ch = std::max(cell.height, 1u);
  // The frame takes one column on each side and half a line above and below. Passing this check
  // also keeps the later unsigned subtractions of frame cells from wrapping. With cells of 8 by 16
  // and a room of 176 by 64, 22 columns fit, so 20 are left for text.
  if (room.width / cw < kMinColumns + 2 || room.height / ch < 2) return std::nullopt;
  return CardCells{cw, ch, std::min<std::uint32_t>(room.width / cw - 2, kPreviewColumns)};
}

std::uint32_t packed(const vt::Rgb& c) { return terminal::packed_rgb(c.r, c.g, c.b); }

render::Rgba rgba(const vt::Rgb& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

// The start shared by the four kinds of card; each builder still has to set the rectangle, clip,
// grid and surface colour.
render::OverlayContent framed(const render::UiPalette& palette, const render::CellMetrics& cell, float font_px) {
  render::OverlayContent card;
  card.metrics = cell;
  card.font_px = font_px;
  card.edge_color = palette.accent.rgba;
  card.appear_style = render::kAppearFade;
  return card;
}

void shape(render::OverlayContent& card, render::PixelRect rect, const vt::Rgb& color) {
  // Runs of one colour in a row become one rectangle.
  if (!card.shapes.empty()) {
    render::OverlayShape& last = card.shapes.back();
    // Only the shape added last is compared, so cells must come left to right. Three cells of 8
    // pixels at x 8, 16 and 24 with one background end as a single rectangle at 8, 24 wide. A gap,
    // another row or another colour starts a new one.
    if (last.rect.y == rect.y && last.rect.height == rect.height && last.rect.x + last.rect.width == rect.x &&
        last.color == rgba(color)) {
      last.rect.width += rect.width;
      return;
    }
  }
  card.shapes.push_back({rect, rgba(color), true});
}

render::OverlayContent rows_card(const vt::ResolvedRegion& region, const CardCells& at, std::uint16_t first,
                                 const render::UiPalette& palette, const render::CellMetrics& cell, float font_px,
                                 const render::PixelRect& room) {
  const auto [cw, ch, columns] = at;
  // One line of height goes to the frame's two halves; card_cells has made sure that at least one
  // line remains.
  const std::size_t fit = room.height / ch - 1;
  // The last rows are kept, where a prompt or the newest output usually is. With 24 rows and room
  // for 9, rows 15 to 23 are shown.
  const std::size_t first_row = region.rows.size() > fit ? region.rows.size() - fit : 0;
  const auto count = static_cast<std::uint32_t>(region.rows.size() - first_row);
  render::OverlayContent card = framed(palette, cell, font_px);
  card.rect = {room.x, room.y, (columns + 2) * cw, (count + 1) * ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x + cw, room.y + ch / 2, columns, count, cw, ch, cell);
  card.surface_color = rgba(region.background);
  // Line thickness follows the cell height but never drops to zero: 1 pixel for a height of 16, 2
  // for 40.
  const std::uint32_t line = std::max(1u, ch / 16);
  std::string text;
  for (std::uint32_t i = 0; i < count; ++i) {
    const vt::ResolvedRow& row = region.rows[first_row + i];
    std::vector<render::OverlayCell>& cells = card.text_rows.emplace_back();
    const std::uint32_t top = card.grid.y + i * ch;
    for (const vt::ResolvedCell& c : row.cells) {
      // A wide character that starts left of the first column is dropped whole, even if its right
      // half would be in view.
      if (c.column < first) continue;
      const std::uint32_t column = c.column - first;
      // Leaving the loop here, rather than skipping one cell, counts on the row's cells being in
      // ascending column order.
      if (column + c.width > columns) break;
      const render::PixelRect at{card.grid.x + column * cw, top, c.width * cw, ch};
      // The background is added before the lines of the same cell, so that the lines come after it
      // in the list of shapes.
      if (c.own_background) shape(card, at, c.bg);
      if (c.underline != vt::Underline::none) {
        // Every underline kind is drawn as one straight line, one thickness above the cell's
        // bottom: for a height of 16 it covers pixel row 14.
        card.shapes.push_back({{at.x, top + ch - 2 * line, at.width, line}, rgba(c.fg)});
      }
      if ((c.flags & vt::attr::strikethrough) != 0) {
        card.shapes.push_back({{at.x, top + ch / 2, at.width, line}, rgba(c.fg)});
      }
      // A cell without a character gets no text, but its background and lines are already in place
      // by now.
      if (c.cp == 0) continue;
      text.clear();
      unicode::append_utf8(text, c.cp);
      // Tails hold further code points for a column and join the cell's text after its base
      // character. They are matched by the screen's column, not by the shifted one.
      for (const auto& [tail_column, tail] : row.tails) {
        if (tail_column != c.column) continue;
        for (const char32_t cp : tail) unicode::append_utf8(text, cp);
      }
      cells.push_back({text, packed(c.fg), static_cast<std::uint16_t>(column), c.width,
                       terminal::cell_style_code(c.flags)});
    }
  }
  return card;
}

render::OverlayContent lines_card(const PreviewLines& lines, std::uint16_t width, const CardCells& at,
                                  std::uint16_t first, const render::UiPalette& palette,
                                  const render::CellMetrics& cell, float font_px, const render::PixelRect& room) {
  const std::uint32_t cw = at.width;
  const std::uint32_t ch = at.height;
  // The card narrows to what is left of the page. With a width of 41 and 20 columns of room,
  // starting at 8 shows 20 and starting at 30 shows 11. A start at or past the width gives one
  // column instead of a wrapped difference.
  const std::uint32_t columns = std::clamp<std::uint32_t>(width > first ? width - first : 1, 1, at.columns);
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(lines.rows.size(), room.height / ch - 1));
  render::OverlayContent card = framed(palette, cell, font_px);
  card.rect = {room.x, room.y, (columns + 2) * cw, (count + 1) * ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x + cw, room.y + ch / 2, columns, count, cw, ch, cell);
  card.surface_color = rgba(lines.background);
  for (std::uint32_t i = 0; i < count; ++i) {
    render::CellRow& shown = card.text_rows.emplace_back();
    for (const render::OverlayCell& c : lines.rows[i]) {
      if (c.column < first) continue;
      const std::uint32_t column = c.column - first;
      // A cell of width 0 counts as one column. A wide character at 27 seen from 8 lands on 19 and
      // would need 21 columns, so a card of 20 ends before it.
      if (column + std::max<std::uint32_t>(c.width, 1) > columns) break;
      shown.push_back(c);
      shown.back().column = static_cast<std::uint16_t>(column);
    }
  }
  return card;
}

std::optional<render::OverlayContent> picture_card(const std::shared_ptr<const terminal::RgbaImage>& picture,
                                                   const CardCells& at, const render::UiPalette& palette,
                                                   const render::CellMetrics& cell, float font_px,
                                                   const render::PixelRect& room) {
  // Besides a missing picture this rules out a zero side, by which the scale below would divide.
  if (!picture || picture->width == 0 || picture->height == 0) return std::nullopt;
  const std::uint32_t cw = at.width;
  const std::uint32_t ch = at.height;
  // The frame takes half a cell on each side, so one cell comes off each dimension. With cells of
  // 8 by 16, a room of 400 by 200 and a picture of 784 by 184, the scales are 0.5 and 1, and the
  // smaller gives 392 by 92.
  const double scale = std::min({1.0, static_cast<double>(room.width - cw) / picture->width,
                                 static_cast<double>(room.height - ch) / picture->height});
  // A very long, thin picture could round down to nothing on its short side, so each side keeps
  // one pixel.
  const auto width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(picture->width * scale));
  const auto height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(picture->height * scale));
  render::OverlayContent card = framed(palette, cell, font_px);
  card.rect = {room.x, room.y, width + cw, height + ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x, room.y, 1, 1, cw, ch, cell);
  card.surface_color = palette.surface.color.rgba;
  card.image = render::OverlayImage{picture, {room.x + cw / 2, room.y + ch / 2, width, height}};
  return card;
}

render::OverlayContent text_card(const std::string& text, const CardCells& at, const render::UiPalette& palette,
                                 const render::CellMetrics& cell, float font_px, const render::PixelRect& room) {
  const auto [cw, ch, columns] = at;
  render::CellRow cells = render::fit_cells(render::shape_cells(text, palette.text_muted.color.packed), columns);
  // An empty text still gets a card one column wide, so the grid never has zero columns.
  const std::uint32_t width = std::max(render::cells_width(cells), 1u);
  render::OverlayContent card = framed(palette, cell, font_px);
  card.rect = {room.x, room.y, (width + 2) * cw, 2 * ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x + cw, room.y + ch / 2, width, 1, cw, ch, cell);
  card.surface_color = palette.surface.color.rgba;
  card.text_rows.push_back(std::move(cells));
  return card;
}

// A page's text cut short before it is shaped: a line holds no more than a screen.
constexpr std::size_t kLineBytes = 1024;

// Steps back from byte 1024 over UTF-8 continuation bytes, so that no character is split. A
// three-byte character starting at byte 1023 is left out whole, and the result is 1023 bytes long.
std::string_view head(std::string_view text) {
  if (text.size() <= kLineBytes) return text;
  std::size_t end = kLineBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

SessionPreview session_preview(const Session& session, BrowserPanes& browser,
                               const PageStacks& stacks, const render::UiPalette& palette) {
  if (session.kind == SessionKind::Browser) {
    if (auto picture = browser.preview(session.id.value)) return {std::move(picture)};
    // A new picture is requested only when none is pending. The loading text covers both a running
    // and a just accepted request; a refused one gives the other placeholder.
    if (browser.preview_pending(session.id.value) || browser.request_preview(session.id.value)) {
      return {base::text_string(base::TextId::PreviewLoading)};
    }
    return {base::text_string(base::TextId::NoPreviewYet)};
  }
  // An open page wins over the terminal beneath it, and the last page in the list is the one
  // shown.
  if (const auto pages = stacks.session_pages().find(session.id);
      pages != stacks.session_pages().end() && !pages->second.empty()) {
    // On the background of the session's own terminal, as a terminal's preview is.
    const terminal::Rgb8 theme = palette.terminal.background;
    // The theme's background stands in when the session has no terminal to ask.
    vt::ResolvedRegion colors{{theme.r, theme.g, theme.b}, {}};
    if (session.terminal) {
      // A region of no rows and no columns is read for its background colour alone.
      session.terminal->read_resolved_region(
          {vt::Row(0), vt::RowCount(0), vt::Col(0), vt::ColCount(0)}, colors);
    }
    const vt::Rgb background = colors.background;
    return page_preview(*pages->second.back().page, background, palette);
  }
  if (!is_terminal(session)) return {};
  // The dereference relies on is_terminal holding only for sessions whose terminal is set.
  return terminal_preview(*session.terminal);
}

SessionPreview terminal_preview(const terminal::Terminal& terminal) {
  if (terminal.synchronized_output()) return {};
  const session::TerminalSize size = terminal.size();
  vt::ResolvedRegion region;
  terminal.read_resolved_region({vt::Row(0), vt::RowCount(size.rows), vt::Col(0), vt::ColCount(size.columns)}, region);
  while (!region.rows.empty() && region.rows.back().cells.empty()) region.rows.pop_back();
  if (region.rows.empty()) return {};
  // The width is the whole screen's, not that of the longest row drawn, so stepping right can
  // reach the screen's last columns.
  return {std::move(region), size.columns};
}

SessionPreview page_preview(const Page& page, const vt::Rgb& background, const render::UiPalette& palette) {
  const std::uint32_t text = palette.text.color.packed;
  const std::uint32_t muted = palette.text_muted.color.packed;
  PreviewLines lines{{}, background};
  lines.rows.push_back(render::shape_cells(head(page.title()), text, render::kCellBold));
  if (const std::optional<std::string> subtitle = page.subtitle(); subtitle && !subtitle->empty()) {
    lines.rows.push_back(render::shape_cells(head(*subtitle), muted));
  }
  for (const ListItem& item : page.list_items()) {
    // Title and subtitle count towards the limit, so a page with both shows at most 22 items.
    if (lines.rows.size() == kPageLines) break;
    render::CellRow row = render::shape_cells(head(item.title), text);
    if (!item.detail.empty()) {
      render::place_cells(row, render::shape_cells(head(item.detail), muted), render::right_edge(row) + 2);
    }
    lines.rows.push_back(std::move(row));
  }
  std::uint32_t width = 0;
  for (const render::CellRow& row : lines.rows) width = std::max(width, render::right_edge(row));
  return {std::move(lines), static_cast<std::uint16_t>(std::min<std::uint32_t>(width, 65535))};
}

std::uint32_t preview_card_columns(const render::CellMetrics& cell, const render::PixelRect& room) {
  const std::optional<CardCells> at = card_cells(cell, room);
  return at ? at->columns : 0;
}

std::uint16_t stepped_preview_column(std::uint16_t column, bool right, std::uint32_t width, std::uint32_t shown) {
  constexpr std::uint16_t kStep = 4;
  // Columns below 4 go straight to 0, as the subtraction would be negative and wrap in the
  // unsigned result.
  if (!right) return column < kStep ? 0 : static_cast<std::uint16_t>(column - kStep);
  // For a width of 200 with 60 shown the limit is 141, so a step from 139 stops there and not at
  // 143. A column already past the limit is pulled back to it by a step right.
  const std::uint32_t limit = shown < 2 || width <= shown ? 0 : width - shown + 1;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(column + kStep, std::min<std::uint32_t>(limit, 65535)));
}

std::optional<render::OverlayContent> session_preview_card(const SessionPreview& preview,
                                                           const render::UiPalette& palette,
                                                           const render::CellMetrics& cell, float font_px,
                                                           const render::PixelRect& room,
                                                           std::uint16_t first_column) {
  const std::optional<CardCells> at = card_cells(cell, room);
  if (!at) return std::nullopt;
  // Only rows and lines take the first column; pictures and texts are drawn whole or cut to fit.
  // Empty content matches no branch and ends in no card.
  if (const auto* rows = std::get_if<vt::ResolvedRegion>(&preview.content)) {
    return rows_card(*rows, *at, first_column, palette, cell, font_px, room);
  }
  if (const auto* lines = std::get_if<PreviewLines>(&preview.content)) {
    return lines_card(*lines, preview.width, *at, first_column, palette, cell, font_px, room);
  }
  if (const auto* picture = std::get_if<std::shared_ptr<const terminal::RgbaImage>>(&preview.content)) {
    return picture_card(*picture, *at, palette, cell, font_px, room);
  }
  if (const auto* text = std::get_if<std::string>(&preview.content)) {
    return text_card(*text, *at, palette, cell, font_px, room);
  }
  return std::nullopt;
}

}  // namespace vexa::app
