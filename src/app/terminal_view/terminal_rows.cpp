/*
 * Turns snapshot rows into what the renderer draws. Uploading a row resets its cached quads, fills
 * them with backgrounds, built-in glyphs and decorations, and hands the row's text to the renderer
 * directly. The cached quads reach the screen only after the assembly step joins all rows into the
 * pane's batches, so a caller that sends a single row must assemble afterwards. Rows that were not
 * sent again keep their cached quads and are joined as they were.
 */
#include "app/terminal_view/terminal_rows.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/terminal_view/pane_quads.h"
#include "base/fatal.h"
#include "render/builtin_glyphs.h"
#include "render/shape_quads.h"

namespace vexa::app {

namespace {

// A background of the default foreground is what inverse gives default colours: it stays the
// foreground, or reverse video would draw text in its own background.
std::uint32_t resolve(const terminal::Palette& palette, const terminal::CellColor& color,
                      bool bold) {
  // Only indexed colours react to bold: the first eight move to their bright versions, so bold
  // index 1 reads entry 9, while index 9 or a direct colour stays as it is.
  switch (color.kind) {
    case terminal::CellColor::Kind::DefaultForeground:
      return palette.colors[render::kPaletteForeground];
    case terminal::CellColor::Kind::DefaultBackground:
      return palette.colors[render::kPaletteBackground];
    case terminal::CellColor::Kind::Direct:
      return color.direct;
    case terminal::CellColor::Kind::Indexed:
      return palette.colors[bold && color.index < 8 ? color.index + 8 : color.index];
  }
  return palette.colors[256];
}

render::CellColor text_color(const terminal::CellColor& color) {
  // The kind is converted by its number, so both enums must keep the same values in the same
  // order.
  return {static_cast<render::CellColorKind>(color.kind), color.index, color.direct};
}

}  // namespace

void upload_terminal_row(Session& session, render::Renderer& renderer, std::uint16_t y) {
  auto access = renderer.terminal_view(session.id);
  // The row must exist both in the snapshot and in the vertex cache.
  if (!access || y >= access->view.rows.size() || y >= access->view.row_records.size()) return;
  const terminal::SnapshotRow& row = access->view.row_records[y];
  render::RowVertexCache& cache = access->view.rows[y];
  // Starting from an empty cache keeps quads of the row's earlier content from piling up under the
  // new ones.
  cache = {};
  const render::GridLayout& grid = session.pane_layout;
  const terminal::Palette& palette = *session.palette;
  const float cw = static_cast<float>(grid.cell_width);
  const float ch = static_cast<float>(grid.cell_height);
  const float top = static_cast<float>(grid.pad_top) + static_cast<float>(y) * ch;
  const float left = static_cast<float>(grid.pad_left);

  for (const terminal::BackgroundRun& run : row.backgrounds) {
    if (run.end <= run.first) continue;
    // Runs end before their end column: columns 2 to 5 with cells 8 wide and a left padding of 4
    // give a quad at x 20 that is 24 wide.
    push_rect(cache.backgrounds, left + run.first * cw, top,
              static_cast<float>(run.end - run.first) * cw, ch,
              rgba_of(resolve(palette, run.color, false)));
  }

  // The glyph under a block cursor takes the colour of the cell's background, so that it shows
  // on the cursor.
  std::optional<std::uint16_t> cursor_column;
  // Used when no background run covers the cursor's cell, which then shows the pane's default
  // background.
  std::uint32_t cursor_text = palette.colors[render::kPaletteBackground];
  if (const auto& cell = access->view.cursor_cell; cell && cell->y == y) {
    cursor_column = cell->x;
    // The search goes on after a hit, so the last covering run decides, as it does on screen where
    // later quads lie over earlier ones.
    for (const terminal::BackgroundRun& run : row.backgrounds) {
      if (run.first <= cell->x && cell->x < run.end) {
        cursor_text = resolve(palette, run.color, false);
      }
    }
  }

  std::vector<render::TextCell> cells;
  cells.reserve(row.cells.size());
  for (const terminal::SnapshotCell& cell : row.cells) {
    // A wide glyph is recoloured whole when the cursor is on either half: at column 4 with width 2
    // it matches columns 4 and 5. A width of 0 counts as 1.
    const bool under_cursor = cursor_column && cell.column <= *cursor_column &&
                              *cursor_column < cell.column + std::max<std::uint16_t>(cell.width, 1);
    const terminal::CellColor color =
        under_cursor ? terminal::CellColor{terminal::CellColor::Kind::Direct, 0, cursor_text}
                     : cell.color;
    render::TextCell text{cell.text.as_bytes(), text_color(color), y, cell.column, cell.width,
                          cell.style};
    const bool bold = render::style_is_bold(cell.style);
    // Faint text is drawn at about half opacity, 128 of 255.
    const float alpha = render::style_is_faint(cell.style) ? 0x80 / 255.0f : 1.0f;
    render::update_cell_builtin_glyph(cache.glyphs, text, left + cell.column * cw, top, cw, ch,
                                      rgba_of(resolve(palette, color, bold), alpha), {});
    cells.push_back(text);
  }

  std::vector<render::UnderlineRun> runs;
  runs.reserve(row.decorations.size());
  for (const terminal::DecorationRun& d : row.decorations) {
    // Decorations keep their own colour under a block cursor; only the glyph changes.
    runs.push_back({text_color(d.color), y, d.column, d.length,
                    static_cast<std::uint8_t>(d.kind), d.bold, d.faint});
  }
  const render::GridLayout placement = pane_local(grid);
  render::draw_cell_underlines_styled(cache.decorations, placement, session.cell_metrics, runs,
                                      palette);
  renderer.set_pane_text_row(session.id, y, cells,
                             {session.palette, placement, session.cell_metrics,
                              session.font_size});
}

// Joins the cached rows from top to bottom. A missing view is fatal here, whereas a single row
// upload just returns.
void assemble_terminal_batches(Session& session, render::Renderer& renderer) {
  auto access = renderer.terminal_view(session.id);
  if (!access) base::fatal("terminal render view missing");
  render::TerminalRenderView& view = access->view;
  // The pane's own default background under its cells: the window's clear colour is the
  // theme's, while the program may have swapped the defaults (DECSCNM) or set its own (OSC 11).
  view.vertices.fill.clear();
  const render::GridLayout& grid = session.pane_layout;
  push_rect(view.vertices.fill, 0, 0, static_cast<float>(grid.width),
            static_cast<float>(grid.height),
            rgba_of(session.palette->colors[render::kPaletteBackground]));
  view.grid.fill.upload(access->backend, view.vertices.fill);
  // The joined lists are rebuilt from nothing each time, so a change in one row needs no
  // bookkeeping of where its quads lay.
  view.vertices.background.clear();
  view.vertices.builtin.clear();
  view.vertices.decoration.clear();
  for (const render::RowVertexCache& row : view.rows) {
    view.vertices.background.insert(view.vertices.background.end(), row.backgrounds.begin(),
                                    row.backgrounds.end());
    view.vertices.builtin.insert(view.vertices.builtin.end(), row.glyphs.begin(), row.glyphs.end());
    view.vertices.decoration.insert(view.vertices.decoration.end(), row.decorations.begin(),
                                    row.decorations.end());
  }
  view.grid.background.upload(access->backend, view.vertices.background);
  view.grid.builtin.upload(access->backend, view.vertices.builtin);
  view.grid.decoration.upload(access->backend, view.vertices.decoration);
}

void upload_terminal_rows(Session& session, render::Renderer& renderer) {
  const auto send_all = [&] {
    for (std::size_t y = 0;; ++y) {
      // The view is looked up again for each row, so the row count is the current one even after
      // the upload before it.
      auto access = renderer.terminal_view(session.id);
      if (!access) base::fatal("terminal render view missing");
      if (y >= access->view.row_records.size()) break;
      upload_terminal_row(session, renderer, static_cast<std::uint16_t>(y));
    }
  };
  send_all();
  // Rows sent before a loss may be gone with the resources, so all are repeated. The batches come
  // last and are uploaded once, after either pass.
  if (renderer.resources_lost()) send_all();
  assemble_terminal_batches(session, renderer);
}

}  // namespace vexa::app
