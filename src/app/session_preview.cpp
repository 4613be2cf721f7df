#include "app/session_preview.h"

#include <algorithm>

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
  const std::uint32_t cw = std::max(cell.width, 1u);
  const std::uint32_t ch = std::max(cell.height, 1u);
  if (room.width / cw < kMinColumns + 2 || room.height / ch < 2) return std::nullopt;
  return CardCells{cw, ch, std::min<std::uint32_t>(room.width / cw - 2, kPreviewColumns)};
}

std::uint32_t packed(const vt::Rgb& c) { return terminal::packed_rgb(c.r, c.g, c.b); }

render::Rgba rgba(const vt::Rgb& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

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
    if (last.rect.y == rect.y && last.rect.height == rect.height && last.rect.x + last.rect.width == rect.x &&
        last.color == rgba(color)) {
      last.rect.width += rect.width;
      return;
    }
  }
  card.shapes.push_back({rect, rgba(color), true});
}

render::OverlayContent rows_card(const vt::ResolvedRegion& region, const CardCells& at,
                                 const render::UiPalette& palette, const render::CellMetrics& cell, float font_px,
                                 const render::PixelRect& room) {
  const auto [cw, ch, columns] = at;
  const std::size_t fit = room.height / ch - 1;
  const std::size_t first = region.rows.size() > fit ? region.rows.size() - fit : 0;
  const auto count = static_cast<std::uint32_t>(region.rows.size() - first);
  render::OverlayContent card = framed(palette, cell, font_px);
  card.rect = {room.x, room.y, (columns + 2) * cw, (count + 1) * ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x + cw, room.y + ch / 2, columns, count, cw, ch, cell);
  card.surface_color = rgba(region.background);
  const std::uint32_t line = std::max(1u, ch / 16);
  std::string text;
  for (std::uint32_t i = 0; i < count; ++i) {
    const vt::ResolvedRow& row = region.rows[first + i];
    std::vector<render::OverlayCell>& cells = card.text_rows.emplace_back();
    const std::uint32_t top = card.grid.y + i * ch;
    for (const vt::ResolvedCell& c : row.cells) {
      if (c.column + c.width > columns) break;
      const render::PixelRect at{card.grid.x + c.column * cw, top, c.width * cw, ch};
      if (c.own_background) shape(card, at, c.bg);
      if (c.underline != vt::Underline::none) {
        card.shapes.push_back({{at.x, top + ch - 2 * line, at.width, line}, rgba(c.fg)});
      }
      if ((c.flags & vt::attr::strikethrough) != 0) {
        card.shapes.push_back({{at.x, top + ch / 2, at.width, line}, rgba(c.fg)});
      }
      if (c.cp == 0) continue;
      text.clear();
      unicode::append_utf8(text, c.cp);
      for (const auto& [column, tail] : row.tails) {
        if (column != c.column) continue;
        for (const char32_t cp : tail) unicode::append_utf8(text, cp);
      }
      cells.push_back({text, packed(c.fg), c.column, c.width, terminal::cell_style_code(c.flags)});
    }
  }
  return card;
}

std::optional<render::OverlayContent> picture_card(const std::shared_ptr<const terminal::RgbaImage>& picture,
                                                   const CardCells& at, const render::UiPalette& palette,
                                                   const render::CellMetrics& cell, float font_px,
                                                   const render::PixelRect& room) {
  if (!picture || picture->width == 0 || picture->height == 0) return std::nullopt;
  const std::uint32_t cw = at.width;
  const std::uint32_t ch = at.height;
  const double scale = std::min({1.0, static_cast<double>(room.width - cw) / picture->width,
                                 static_cast<double>(room.height - ch) / picture->height});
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
  const std::uint32_t width = std::max(render::cells_width(cells), 1u);
  render::OverlayContent card = framed(palette, cell, font_px);
  card.rect = {room.x, room.y, (width + 2) * cw, 2 * ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x + cw, room.y + ch / 2, width, 1, cw, ch, cell);
  card.surface_color = palette.surface.color.rgba;
  card.text_rows.push_back(std::move(cells));
  return card;
}

}  // namespace

SessionPreview terminal_preview(const terminal::Terminal& terminal) {
  if (terminal.synchronized_output()) return {};
  vt::ResolvedRegion region;
  terminal.read_resolved_region({vt::Row(0), vt::RowCount(terminal.size().rows), vt::Col(0),
                                 vt::ColCount(kPreviewColumns)},
                                region);
  while (!region.rows.empty() && region.rows.back().cells.empty()) region.rows.pop_back();
  if (region.rows.empty()) return {};
  return {std::move(region)};
}

std::optional<render::OverlayContent> session_preview_card(const SessionPreview& preview,
                                                           const render::UiPalette& palette,
                                                           const render::CellMetrics& cell, float font_px,
                                                           const render::PixelRect& room) {
  const std::optional<CardCells> at = card_cells(cell, room);
  if (!at) return std::nullopt;
  if (const auto* rows = std::get_if<vt::ResolvedRegion>(&preview.content)) {
    return rows_card(*rows, *at, palette, cell, font_px, room);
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
