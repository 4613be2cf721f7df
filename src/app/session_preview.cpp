#include "app/session_preview.h"

#include <algorithm>

#include "app/session_ops.h"
#include "render/grid_layout.h"
#include "render/overlay_text.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

constexpr std::uint32_t kMinColumns = 20;
constexpr std::uint32_t kMaxColumns = 100;

std::uint32_t packed(const terminal::Rgb8& c) {
  return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | 0xFF;
}

}  // namespace

std::vector<std::string> terminal_preview_lines(const terminal::Terminal& terminal) {
  if (terminal.synchronized_output()) return {};
  const auto bar = terminal.scrollbar();
  const std::uint64_t first = bar ? bar->offset : 0;
  std::vector<std::string> lines;
  std::vector<terminal::CellInfo> cells;
  for (std::uint32_t r = 0; r < terminal.size().rows; ++r) {
    terminal.row_cell_info(base::Row(static_cast<std::uint32_t>(first + r)), cells);
    std::string line;
    for (const terminal::CellInfo& cell : cells) {
      if (cell.wide_spacer) continue;
      if (cell.has_text) {
        unicode::append_utf8(line, cell.codepoint);
      } else {
        line += ' ';
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::optional<render::OverlayContent> session_preview_card(const Session& session,
                                                           const render::UiPalette& palette,
                                                           const render::CellMetrics& cell,
                                                           float font_px,
                                                           const render::PixelRect& room) {
  if (!is_terminal(session)) return std::nullopt;
  const std::uint32_t cw = std::max(cell.width, 1u);
  const std::uint32_t ch = std::max(cell.height, 1u);
  if (room.width / cw < kMinColumns + 2 || room.height / ch < 2) return std::nullopt;
  const std::uint32_t columns = std::min(room.width / cw - 2, kMaxColumns);
  const std::uint32_t rows = std::min<std::uint32_t>(room.height / ch - 1, session.terminal->size().rows);
  std::vector<std::string> lines = terminal_preview_lines(*session.terminal);
  if (lines.empty()) return std::nullopt;
  if (lines.size() > rows) lines.erase(lines.begin(), lines.end() - rows);
  const auto count = static_cast<std::uint32_t>(lines.size());
  const terminal::Rgb8 bg = palette.terminal.background;
  const std::uint32_t fg = packed(palette.terminal.foreground);
  render::OverlayContent card;
  card.rect = {room.x, room.y, (columns + 2) * cw, (count + 1) * ch};
  card.clip = card.rect;
  card.grid = render::cell_grid(room.x + cw, room.y + ch / 2, columns, count, cw, ch, cell);
  card.metrics = cell;
  card.font_px = font_px;
  card.surface_color = render::Rgba{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
  card.edge_color = palette.accent.rgba;
  card.appear_style = render::kAppearFade;
  for (const std::string& line : lines) {
    card.text_rows.push_back(render::fit_cells(render::shape_cells(line, fg), columns));
  }
  return card;
}

}  // namespace vexa::app
