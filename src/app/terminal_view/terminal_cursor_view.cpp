/*
 * Decides how the cursor looks and draws it as coloured rectangles. The rules for hiding and shape
 * sit in drawn_cursor_visual(), and block_cursor_cell() narrows its answer to a solid block, the
 * shape that changes the colour of the glyph beneath. update_terminal_cursor() compares that cell
 * with the one stored in the view and sends again only rows where a glyph is affected.
 */
#include "app/terminal_view/terminal_cursor_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/terminal_view/pane_quads.h"
#include "app/terminal_view/terminal_rows.h"
#include "session/transport_session.h"

namespace vexa::app {

// The order of the tests matters: a missing cursor, composing or an ended transport hides it with
// or without focus. The focus test comes before the blink test, so an unfocused pane shows a
// steady hollow block.
std::optional<terminal::CursorVisual> drawn_cursor_visual(const Session& session, bool composing) {
  if (!session.cursor || composing) return std::nullopt;
  if (session.transport && session.transport->exited()) return std::nullopt;
  if (!session.pane_focused) return terminal::CursorVisual::HollowBlock;
  if (session.cursor->blinking && !session.blink_on) return std::nullopt;
  return session.cursor->visual;
}

std::optional<render::CursorCell> block_cursor_cell(const Session& session, bool composing) {
  // A hidden cursor gives nullopt, which also differs from Block, so session.cursor is known to be
  // set below.
  if (drawn_cursor_visual(session, composing) != terminal::CursorVisual::Block) {
    return std::nullopt;
  }
  return render::CursorCell{session.cursor->x, session.cursor->y};
}

bool covers_glyph(const terminal::SnapshotRow& row, std::uint16_t x) {
  return std::ranges::any_of(row.cells, [x](const terminal::SnapshotCell& cell) {
    // A width of 0 counts as 1. A cell at column 4 with width 2 covers columns 4 and 5.
    return cell.column <= x && x < cell.column + std::max<std::uint16_t>(cell.width, 1);
  });
}

void update_terminal_cursor(Session& session, render::Renderer& renderer, bool composing) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::ColorVertex>& out = access->view.vertices.cursor;
  out.clear();
  if (const std::optional<terminal::CursorVisual> visual = drawn_cursor_visual(session, composing)) {
    const render::GridLayout& grid = session.pane_layout;
    const float cw = static_cast<float>(grid.cell_width);
    const float ch = static_cast<float>(grid.cell_height);
    const float x = static_cast<float>(grid.pad_left) + session.cursor->x * cw;
    const float y = static_cast<float>(grid.pad_top) + session.cursor->y * ch;
    const float w = session.cursor->wide ? cw * 2 : cw;
    // An eighth of the cell's width, rounded, and at least one pixel: 20 gives 3, and 4 gives 1.
    const float stroke = std::max(1.0f, std::round(cw / 8.0f));
    const auto& c = session.cursor_color;
    const render::Rgba color{c[0], c[1], c[2], c[3]};
    switch (*visual) {
      case terminal::CursorVisual::Block: push_rect(out, x, y, w, ch, color); break;
      case terminal::CursorVisual::Bar: push_rect(out, x, y, stroke, ch, color); break;
      case terminal::CursorVisual::Underline:
        push_rect(out, x, y + ch - stroke, w, stroke, color);
        break;
      case terminal::CursorVisual::HollowBlock:
        // The four edges lie inside the cell, so the outline does not reach into its neighbours.
        push_rect(out, x, y, w, stroke, color);
        push_rect(out, x, y + ch - stroke, w, stroke, color);
        push_rect(out, x, y, stroke, ch, color);
        push_rect(out, x + w - stroke, y, stroke, ch, color);
        break;
    }
  }
  // The upload also runs with an empty list, which is how a hidden cursor disappears.
  access->view.grid.cursor.upload(access->backend, out);
  // A blink, a focus change or the end of the transport moves the cursor's glyph colour.
  const std::optional<render::CursorCell> before = access->view.cursor_cell;
  const std::optional<render::CursorCell> now = block_cursor_cell(session, composing);
  // When update_terminal_content() has already placed this cell the two are equal, and no row is
  // sent a second time.
  if (before == now) return;
  access->view.cursor_cell = now;
  bool resent = false;
  for (const auto& cell : {before, now}) {
    const std::vector<terminal::SnapshotRow>& records = access->view.row_records;
    // A cell without a glyph has no colour to change, so its row is not sent.
    if (cell && cell->y < records.size() && covers_glyph(records[cell->y], cell->x)) {
      upload_terminal_row(session, renderer, cell->y);
      resent = true;
    }
  }
  if (resent) assemble_terminal_batches(session, renderer);
}

}  // namespace vexa::app
