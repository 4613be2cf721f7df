/*
 * Takes a snapshot from the session's engine and brings the session and the renderer's pane view
 * up to date with it. Palette and cursor are settled first, then the changed rows are stored and
 * uploaded, and the images come last. The stored row records outlive the call, so a row can be
 * sent again for a new palette or a moved cursor when the snapshot does not carry it.
 */
#include "app/terminal_view/terminal_content.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/terminal_view/pane_quads.h"
#include "app/terminal_view/terminal_cursor_view.h"
#include "app/terminal_view/terminal_rows.h"
#include "terminal/terminal.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

// The time from a cursor change to the first blink deadline.
constexpr base::Duration kBlinkPeriod = base::Duration::from_millis(600);
constexpr std::uint64_t kMinAnimationDelayMs = 8;
constexpr std::uint64_t kAnimationRaiseBelowMs = 9;

// A snapshot that failed shows one row saying why.
terminal::RenderSnapshot error_snapshot(const terminal::Palette& palette, const std::string& why) {
  terminal::RenderSnapshot snapshot;
  snapshot.palette = palette;
  // Full makes the update drop the rows shown before, so that the message stands alone.
  snapshot.dirty = terminal::DirtyLevel::Full;
  terminal::SnapshotRow row;
  const std::string text = "vexa: render error: " + why;
  std::uint16_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++column) {
    // Each cell takes one code point: i advances by its bytes and column by one, so a three-byte
    // character fills a single column.
    const std::size_t length = unicode::decode_utf8(text, i).length;
    terminal::SnapshotCell cell;
    cell.text = terminal::SmallText(std::string_view(text).substr(i, length));
    cell.column = column;
    row.cells.push_back(std::move(cell));
    i += length;
  }
  snapshot.rows.push_back(std::move(row));
  return snapshot;
}

void update_terminal_images(Session& session, render::Renderer& renderer) {
  std::optional<std::vector<terminal::ImagePlacement>> placements =
      session.terminal->image_placements();
  // Without a placement list the renderer is not called, and the pane's images stay as they were.
  if (!placements) return;
  std::map<std::uint32_t, terminal::RgbaImage> images;
  for (const std::uint32_t id :
       renderer.pane_images_to_upload(session.id, std::span(*placements))) {
    // Pixels are fetched for the ids the renderer asks for, and an image that cannot be had is
    // left out of the map. This has to happen before the placements are moved away below.
    if (auto image = session.terminal->kitty_image_rgba(id)) images.emplace(id, std::move(*image));
  }
  const render::GridLayout& grid = session.pane_layout;
  renderer.update_pane_images(session.id, std::move(placements),
                              {static_cast<float>(grid.pad_left),
                               static_cast<float>(grid.pad_top),
                               static_cast<float>(grid.cell_width),
                               static_cast<float>(grid.cell_height)},
                              images);
}

}  // namespace

void update_terminal_content(Session& session, render::Renderer& renderer,
                             const render::UiPalette& palette, const base::Clock& clock,
                             bool composing) {
  auto view_access = renderer.terminal_view(session.id);
  if (!view_access) return;
  render::Renderer::TerminalViewAccess access = *view_access;
  terminal::Terminal& terminal = *session.terminal;
  const base::Instant now = base::clock_now(clock);
  const std::uint64_t t = base::clock_elapsed(clock).as_millis();
  if (const auto next = terminal.kitty_graphics_generation(t)) {
    std::uint64_t delay = *next > t ? *next - t : 0;
    // Delays of 0 to 7 ms are raised to 8, and longer ones stay as they are. Without this an
    // overdue frame, whose delay is 0, would set a deadline of right now.
    if (delay < kAnimationRaiseBelowMs) delay = std::max(delay, kMinAnimationDelayMs);
    session.animation_deadline = now + base::Duration::from_millis(delay);
  } else {
    session.animation_deadline.reset();
  }

  // These colours serve the error snapshot alone; a good snapshot brings its own palette.
  const terminal::Palette colors = terminal::palette_from_colors(palette.terminal);
  auto taken = terminal.snapshot();
  terminal::RenderSnapshot snapshot =
      taken ? std::move(*taken) : error_snapshot(colors, taken.error().text());
  session.dirty |= dirty::scrollbar;

  const bool palette_changed = !session.palette || *session.palette != snapshot.palette;
  if (palette_changed) {
    // A new object replaces the old one instead of being written over it, so a holder of the
    // earlier pointer still sees the earlier colours.
    session.palette = std::make_shared<const terminal::Palette>(snapshot.palette);
  }
  const render::Rgba cursor_color = rgba_of(snapshot.cursor_color);
  session.cursor_color = {cursor_color.r, cursor_color.g, cursor_color.b, cursor_color.a};

  // A cursor that changed is shown at once and its blink starts over, so it stays visible while it
  // keeps moving. Without focus or blinking there is no deadline.
  if (snapshot.cursor != session.cursor) {
    session.cursor = snapshot.cursor;
    session.cursor_changed = true;
    session.blink_on = true;
    if (snapshot.cursor && snapshot.cursor->blinking && session.pane_focused) {
      session.blink_deadline = now + kBlinkPeriod;
    } else {
      session.blink_deadline.reset();
    }
  }
  session.dirty |= dirty::cursor;

  // The cursor's cell is placed before the rows go out, so that each row is sent once.
  const std::optional<render::CursorCell> old_cell = access.view.cursor_cell;
  access.view.cursor_cell = block_cursor_cell(session, composing);
  bool everything = false;
  std::vector<bool> sent;
  if (snapshot.dirty != terminal::DirtyLevel::None) {
    const std::uint16_t rows = session.pane_layout.rows;
    renderer.resize_pane_text(session.id, rows);
    access.view.rows.resize(rows);
    access.view.row_records.resize(rows);
    const bool full = snapshot.dirty == terminal::DirtyLevel::Full;
    if (full) {
      // After this, a row that a full snapshot does not carry stays empty instead of showing old
      // text.
      for (render::RowVertexCache& row : access.view.rows) row = {};
      for (terminal::SnapshotRow& record : access.view.row_records) record = {};
      renderer.clear_pane_text(session.id);
    }
    // After a new palette at the partial level every row is sent again, once.
    const bool resend_all = palette_changed && !full;
    // Notes which rows went out in this call, so that the cursor step below does not send them
    // again.
    sent.assign(rows, false);
    for (terminal::SnapshotRow& row : snapshot.rows) {
      const std::uint16_t y = row.y;
      // Rows past the pane's layout are skipped, since the view's vectors were sized to that
      // layout.
      if (y >= rows) continue;
      access.view.row_records[y] = std::move(row);
      // When every row is to be resent, the loop just stores the records, and
      // upload_terminal_rows() sends them afterwards in the new colours.
      if (!resend_all) {
        upload_terminal_row(session, renderer, y);
        sent[y] = true;
      }
    }
    // Lost renderer resources also call for every row, whatever the snapshot marked as changed.
    if (resend_all || renderer.resources_lost()) {
      upload_terminal_rows(session, renderer);
      everything = true;
    }
  } else if (palette_changed) {
    // The text is unchanged here, so the stored records are enough to send the rows in the new
    // palette.
    upload_terminal_rows(session, renderer);
    everything = true;
  }
  if (!everything) {
    bool resent = false;
    if (old_cell != access.view.cursor_cell) {
      // Both the cell the block cursor left and the one it entered change their glyph's colour. If
      // it moves from row 3 to row 5 and the snapshot carried row 5 alone, row 3 is sent here. The
      // size test on sent matters because that vector is empty when the snapshot had no changes.
      for (const auto& cell : {old_cell, access.view.cursor_cell}) {
        if (cell && cell->y < access.view.row_records.size() &&
            (cell->y >= sent.size() || !sent[cell->y]) &&
            covers_glyph(access.view.row_records[cell->y], cell->x)) {
          upload_terminal_row(session, renderer, cell->y);
          resent = true;
        }
      }
    }
    // One assembly follows all the single-row uploads.
    if (snapshot.dirty != terminal::DirtyLevel::None || resent) {
      assemble_terminal_batches(session, renderer);
    }
  }
  update_terminal_images(session, renderer);
}

}  // namespace vexa::app
