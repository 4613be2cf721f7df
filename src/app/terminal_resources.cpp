// Terminal render resources: once per frame, the active session of each laid-out dock brings
// its render view up to date, driven by its dirty bits so that an idle pane costs nothing, and
// rows are sent one by one only when they changed. Pane layout: every session's grid follows
// its dock's rectangle and the font sizes.
#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "app/app.h"
#include "app/dock_layout.h"
#include "app/session_ops.h"
#include "app/window_activation.h"
#include "base/fatal.h"
#include "render/builtin_glyphs.h"
#include "render/font_metrics.h"
#include "render/scene_assembly.h"
#include "render/search_quads.h"
#include "render/shape_quads.h"
#include "render/ui_palette.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

constexpr base::Duration kBlinkPeriod = base::Duration::from_millis(600);
constexpr std::uint64_t kMinAnimationDelayMs = 8;
constexpr std::uint64_t kAnimationRaiseBelowMs = 9;

render::Rgba rgba_of(std::uint32_t packed, float alpha = 1.0f) {
  return {static_cast<float>((packed >> 24) & 0xFF) / 255.0f,
          static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
          static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
          static_cast<float>(packed & 0xFF) / 255.0f * alpha};
}

std::uint32_t resolve(const terminal::Palette& palette, const terminal::CellColor& color,
                      bool bold, bool background) {
  switch (color.kind) {
    case terminal::CellColor::Kind::DefaultForeground:
      return palette.colors[background ? 257 : 256];
    case terminal::CellColor::Kind::DefaultBackground:
      return palette.colors[257];
    case terminal::CellColor::Kind::Direct:
      return color.direct;
    case terminal::CellColor::Kind::Indexed:
      return palette.colors[bold && color.index < 8 ? color.index + 8 : color.index];
  }
  return palette.colors[256];
}

void push_rect(std::vector<render::ColorVertex>& out, float x, float y, float w, float h,
               render::Rgba color) {
  const render::ColorVertex tl{x, y, color}, tr{x + w, y, color}, bl{x, y + h, color},
      br{x + w, y + h, color};
  out.insert(out.end(), {tl, tr, bl, tr, bl, br});
}

render::CellColor text_color(const terminal::CellColor& color) {
  return {static_cast<render::CellColorKind>(color.kind), color.index, color.direct};
}

// A snapshot that failed shows one row saying why.
terminal::RenderSnapshot error_snapshot(const terminal::Palette& palette, const std::string& why) {
  terminal::RenderSnapshot snapshot;
  snapshot.palette = palette;
  snapshot.dirty = terminal::DirtyLevel::Full;
  terminal::SnapshotRow row;
  const std::string text = "vexa: render error: " + why;
  std::uint16_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++column) {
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

// The pane's grid with its origin at the pane's corner: the scene moves every pane batch to
// the pane.
render::GridLayout pane_local(render::GridLayout grid) {
  grid.x = 0;
  grid.y = 0;
  return grid;
}

// How the cursor is drawn: none while it is hidden, also while the input method composes
// text in it (the composition is shown at the cursor instead).
std::optional<terminal::CursorVisual> drawn_cursor_visual(const Session& session, bool composing) {
  if (!session.cursor || composing) return std::nullopt;
  if (session.transport && session.transport->exited()) return std::nullopt;
  if (!session.pane_focused) return terminal::CursorVisual::HollowBlock;
  if (session.cursor->blinking && !session.blink_on) return std::nullopt;
  return session.cursor->visual;
}

std::optional<render::CursorCell> block_cursor_cell(const Session& session, bool composing) {
  if (drawn_cursor_visual(session, composing) != terminal::CursorVisual::Block) {
    return std::nullopt;
  }
  return render::CursorCell{session.cursor->x, session.cursor->y};
}

// Whether a cursor on the cell changes how the row is drawn: only a glyph takes its colour.
bool covers_glyph(const terminal::SnapshotRow& row, std::uint16_t x) {
  return std::ranges::any_of(row.cells, [x](const terminal::SnapshotCell& cell) {
    return cell.column <= x && x < cell.column + std::max<std::uint16_t>(cell.width, 1);
  });
}

}  // namespace

bool App::terminal_render_resources(std::uint32_t frame_flags) {
  Session& session = window_state_.active_session_mut();
  if (!renderer_ || !session.terminal) return false;
  if (renderer_->find_terminal_view(session.id) == nullptr) {
    renderer_->ensure_terminal_view(session.id);
    session.terminal->mark_dirty();
    session.terminal->forget_image_placement_generation();
    frame_flags = dirty::all;
  }
  std::uint32_t flags = frame_flags | std::exchange(session.dirty, 0);
  // A session shown without a status record gets one built.
  if (std::ranges::none_of(status_overlays_, [&](const StatusOverlayRecord& r) {
        return r.session == session.id;
      })) {
    flags |= dirty::status;
  }
  if ((flags & dirty::content) && !session.terminal->synchronized_output()) {
    if (auto access = renderer_->terminal_view(session.id)) update_terminal_content(session, *access);
  }
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::scrollbar) update_terminal_scrollbar(session);
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::cursor) update_terminal_cursor(session);
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::selection) update_terminal_selection_view(session);
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::overlays) update_terminal_overlays(session);
  flags |= std::exchange(session.dirty, 0);
  if (flags & dirty::underlines) update_terminal_underlines(session);
  flags |= std::exchange(session.dirty, 0);
  if (flags & (dirty::status | dirty::tracked_target)) update_terminal_status(session);
  return session.dirty != 0;
}

void App::update_terminal_content(Session& session, render::Renderer::TerminalViewAccess access) {
  terminal::Terminal& terminal = *session.terminal;
  const base::Instant now = base::clock_now(clock_);
  const std::uint64_t t = base::clock_elapsed(clock_).as_millis();
  if (const auto next = terminal.kitty_graphics_generation(t)) {
    std::uint64_t delay = *next > t ? *next - t : 0;
    if (delay < kAnimationRaiseBelowMs) delay = std::max(delay, kMinAnimationDelayMs);
    session.animation_deadline = now + base::Duration::from_millis(delay);
  } else {
    session.animation_deadline.reset();
  }

  const terminal::Palette colors = terminal::palette_from_colors(palette_.terminal);
  auto taken = terminal.snapshot();
  terminal::RenderSnapshot snapshot =
      taken ? std::move(*taken) : error_snapshot(colors, taken.error().text());
  session.dirty |= dirty::scrollbar;
  redraw_requested_ = true;

  const bool palette_changed = !session.palette || *session.palette != snapshot.palette;
  if (palette_changed) {
    session.palette = std::make_shared<const terminal::Palette>(snapshot.palette);
  }
  const render::Rgba cursor_color = rgba_of(snapshot.cursor_color);
  session.cursor_color = {cursor_color.r, cursor_color.g, cursor_color.b, cursor_color.a};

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
  access.view.cursor_cell = block_cursor_cell(session, composing_in(session));
  bool everything = false;
  std::vector<bool> sent;
  if (snapshot.dirty != terminal::DirtyLevel::None) {
    const std::uint16_t rows = session.pane_layout.rows;
    renderer_->resize_pane_text(session.id, rows);
    access.view.rows.resize(rows);
    access.view.row_records.resize(rows);
    const bool full = snapshot.dirty == terminal::DirtyLevel::Full;
    if (full) {
      for (render::RowVertexCache& row : access.view.rows) row = {};
      for (terminal::SnapshotRow& record : access.view.row_records) record = {};
      renderer_->clear_pane_text(session.id);
    }
    // After a new palette at the partial level every row is sent again, once.
    const bool resend_all = palette_changed && !full;
    sent.assign(rows, false);
    for (terminal::SnapshotRow& row : snapshot.rows) {
      const std::uint16_t y = row.y;
      if (y >= rows) continue;
      access.view.row_records[y] = std::move(row);
      if (!resend_all) {
        upload_terminal_row(session, y);
        sent[y] = true;
      }
    }
    if (resend_all) {
      update_terminal_render_view(session);
      everything = true;
    } else if (renderer_->resources_lost()) {
      redraw_requested_ = true;
      update_terminal_render_view(session);
      everything = true;
    }
  } else if (palette_changed) {
    update_terminal_render_view(session);
    everything = true;
  }
  if (!everything) {
    bool resent = false;
    if (old_cell != access.view.cursor_cell) {
      for (const auto& cell : {old_cell, access.view.cursor_cell}) {
        if (cell && cell->y < access.view.row_records.size() &&
            (cell->y >= sent.size() || !sent[cell->y]) &&
            covers_glyph(access.view.row_records[cell->y], cell->x)) {
          upload_terminal_row(session, cell->y);
          resent = true;
        }
      }
    }
    if (snapshot.dirty != terminal::DirtyLevel::None || resent) assemble_terminal_batches(session);
  }
  update_terminal_images(session);
}

void App::update_terminal_images(Session& session) {
  std::optional<std::vector<terminal::ImagePlacement>> placements =
      session.terminal->image_placements();
  if (!placements) return;
  std::map<std::uint32_t, terminal::RgbaImage> images;
  for (const std::uint32_t id :
       renderer_->pane_images_to_upload(session.id, std::span(*placements))) {
    if (auto image = session.terminal->kitty_image_rgba(id)) images.emplace(id, std::move(*image));
  }
  const render::GridLayout& grid = session.pane_layout;
  renderer_->update_pane_images(session.id, std::move(placements),
                                {static_cast<float>(grid.pad_left),
                                 static_cast<float>(grid.pad_top),
                                 static_cast<float>(grid.cell_width),
                                 static_cast<float>(grid.cell_height)},
                                images);
}

void App::update_terminal_render_view(Session& session) {
  const auto send_all = [&] {
    for (std::size_t y = 0;; ++y) {
      auto access = renderer_->terminal_view(session.id);
      if (!access) base::fatal("terminal render view missing");
      if (y >= access->view.row_records.size()) break;
      upload_terminal_row(session, static_cast<std::uint16_t>(y));
    }
  };
  send_all();
  if (renderer_->resources_lost()) {
    redraw_requested_ = true;
    send_all();
    if (renderer_->resources_lost()) redraw_requested_ = true;
  }
  assemble_terminal_batches(session);
}

void App::upload_terminal_row(Session& session, std::uint16_t y) {
  auto access = renderer_->terminal_view(session.id);
  if (!access || y >= access->view.rows.size() || y >= access->view.row_records.size()) return;
  const terminal::SnapshotRow& row = access->view.row_records[y];
  render::RowVertexCache& cache = access->view.rows[y];
  cache = {};
  const render::GridLayout& grid = session.pane_layout;
  const terminal::Palette& palette = *session.palette;
  const float cw = static_cast<float>(grid.cell_width);
  const float ch = static_cast<float>(grid.cell_height);
  const float top = static_cast<float>(grid.pad_top) + static_cast<float>(y) * ch;
  const float left = static_cast<float>(grid.pad_left);

  for (const terminal::BackgroundRun& run : row.backgrounds) {
    if (run.end <= run.first) continue;
    push_rect(cache.backgrounds, left + run.first * cw, top,
              static_cast<float>(run.end - run.first) * cw, ch,
              rgba_of(resolve(palette, run.color, false, true)));
  }

  // The glyph under a block cursor takes the colour of the cell's background, so that it shows
  // on the cursor.
  std::optional<std::uint16_t> cursor_column;
  std::uint32_t cursor_text = palette.colors[render::kPaletteBackground];
  if (const auto& cell = access->view.cursor_cell; cell && cell->y == y) {
    cursor_column = cell->x;
    for (const terminal::BackgroundRun& run : row.backgrounds) {
      if (run.first <= cell->x && cell->x < run.end) {
        cursor_text = resolve(palette, run.color, false, true);
      }
    }
  }

  std::vector<render::TextCell> cells;
  cells.reserve(row.cells.size());
  for (const terminal::SnapshotCell& cell : row.cells) {
    const bool under_cursor = cursor_column && cell.column <= *cursor_column &&
                              *cursor_column < cell.column + std::max<std::uint16_t>(cell.width, 1);
    const terminal::CellColor color =
        under_cursor ? terminal::CellColor{terminal::CellColor::Kind::Direct, 0, cursor_text}
                     : cell.color;
    render::TextCell text{cell.text.as_bytes(), text_color(color), y, cell.column, cell.width,
                          cell.style};
    const bool bold = render::style_is_bold(cell.style);
    const float alpha = render::style_is_faint(cell.style) ? 0x80 / 255.0f : 1.0f;
    render::update_cell_builtin_glyph(cache.glyphs, text, left + cell.column * cw, top, cw, ch,
                                      rgba_of(resolve(palette, color, bold, false), alpha), {});
    cells.push_back(text);
  }

  std::vector<render::UnderlineRun> runs;
  runs.reserve(row.decorations.size());
  for (const terminal::DecorationRun& d : row.decorations) {
    runs.push_back({text_color(d.color), y, d.column, d.length,
                    static_cast<std::uint8_t>(d.kind), d.bold, d.faint});
  }
  const render::GridLayout placement = pane_local(grid);
  render::draw_cell_underlines_styled(cache.decorations, placement, session.cell_metrics, runs,
                                      palette);
  renderer_->set_pane_text_row(session.id, y, cells,
                               {session.palette, placement, session.cell_metrics,
                                session.font_size});
}

void App::assemble_terminal_batches(Session& session) {
  auto access = renderer_->terminal_view(session.id);
  if (!access) base::fatal("terminal render view missing");
  render::TerminalRenderView& view = access->view;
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

void App::update_terminal_scrollbar(Session& session) {
  auto access = renderer_->terminal_view(session.id);
  if (!access) return;
  std::vector<render::ColorVertex>& out = access->view.vertices.scrollbar;
  out.clear();
  const auto bar = session.terminal->scrollbar();
  const render::GridLayout& grid = session.pane_layout;
  if (bar && bar->total > bar->visible && bar->total > 0 && grid.height > 0) {
    const float width = std::max(2.0f, std::round(4.0f * static_cast<float>(
                                                             std::max(renderer_->scale(), 1.0))));
    const float height = static_cast<float>(grid.height);
    const float thumb = std::max(height * static_cast<float>(bar->visible) /
                                     static_cast<float>(bar->total),
                                 width * 2.0f);
    const float y = (height - thumb) * static_cast<float>(bar->offset) /
                    static_cast<float>(bar->total - bar->visible);
    push_rect(out, static_cast<float>(grid.width) - width - 2.0f, y, width, thumb,
              render::ui_color(palette_.terminal.scrollbar).rgba);
  }
  access->view.grid.scrollbar.upload(access->backend, out);
}

bool App::composing_in(const Session& session) const {
  if (!ime_.composing() || window_state_.dock_layout.empty()) return false;
  const DockLeaf& leaf = window_state_.focused_leaf();
  if (leaf.active >= leaf.sessions.size()) base::fatal("active dock session missing");
  return leaf.sessions[leaf.active].id == session.id;
}

void App::update_terminal_cursor(Session& session) {
  auto access = renderer_->terminal_view(session.id);
  if (!access) return;
  std::vector<render::ColorVertex>& out = access->view.vertices.cursor;
  out.clear();
  const bool composing = composing_in(session);
  if (const std::optional<terminal::CursorVisual> visual = drawn_cursor_visual(session, composing)) {
    const render::GridLayout& grid = session.pane_layout;
    const float cw = static_cast<float>(grid.cell_width);
    const float ch = static_cast<float>(grid.cell_height);
    const float x = static_cast<float>(grid.pad_left) + session.cursor->x * cw;
    const float y = static_cast<float>(grid.pad_top) + session.cursor->y * ch;
    const float w = session.cursor->wide ? cw * 2 : cw;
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
        push_rect(out, x, y, w, stroke, color);
        push_rect(out, x, y + ch - stroke, w, stroke, color);
        push_rect(out, x, y, stroke, ch, color);
        push_rect(out, x + w - stroke, y, stroke, ch, color);
        break;
    }
  }
  access->view.grid.cursor.upload(access->backend, out);
  // A blink, a focus change or the end of the transport moves the cursor's glyph colour.
  const std::optional<render::CursorCell> before = access->view.cursor_cell;
  const std::optional<render::CursorCell> now = block_cursor_cell(session, composing);
  if (before == now) return;
  access->view.cursor_cell = now;
  bool resent = false;
  for (const auto& cell : {before, now}) {
    const std::vector<terminal::SnapshotRow>& records = access->view.row_records;
    if (cell && cell->y < records.size() && covers_glyph(records[cell->y], cell->x)) {
      upload_terminal_row(session, cell->y);
      resent = true;
    }
  }
  if (resent) assemble_terminal_batches(session);
}

void App::update_terminal_selection_view(Session& session) {
  auto access = renderer_->terminal_view(session.id);
  if (!access) return;
  std::vector<render::ColorVertex>& out = access->view.vertices.selection;
  out.clear();
  const auto selection = session.terminal->selection();
  const auto bar = session.terminal->scrollbar();
  if (selection) {
    const render::GridLayout& grid = session.pane_layout;
    const std::uint64_t first_row = bar ? bar->offset : 0;
    const render::Rgba color = render::ui_color(palette_.terminal.highlight).rgba;
    const float cw = static_cast<float>(grid.cell_width);
    const float ch = static_cast<float>(grid.cell_height);
    for (const terminal::SelectionRowSpan& span :
         terminal::selection_row_spans(*selection, grid.columns)) {
      if (span.row < first_row || span.row - first_row >= grid.rows || span.end <= span.first) {
        continue;
      }
      const auto row = static_cast<float>(span.row - first_row);
      push_rect(out, static_cast<float>(grid.pad_left) + span.first * cw,
                static_cast<float>(grid.pad_top) + row * ch,
                static_cast<float>(span.end - span.first) * cw, ch, color);
    }
  }
  access->view.grid.selection.upload(access->backend, out);
}

void App::update_terminal_overlays(Session& session) {
  auto access = renderer_->terminal_view(session.id);
  if (!access) return;
  std::vector<render::CellSpan> matches;
  std::vector<render::CellSpan> selected;
  const render::GridLayout grid = pane_local(session.pane_layout);
  const std::optional<terminal::SearchStatus> status = session.terminal->search_status();
  const auto found = status ? session.terminal->search_viewport_matches()
                            : std::expected<std::vector<terminal::SearchMatch>,
                                            terminal::TerminalError>{};
  if (status && found) {
    const auto bar = session.terminal->scrollbar();
    const std::uint64_t top = bar ? bar->offset : 0;
    const std::uint64_t bottom = top + grid.rows;
    for (const terminal::SearchMatch& match : *found) {
      std::vector<render::CellSpan>& into = match.index == status->selected ? selected : matches;
      const std::uint64_t first = std::max<std::uint64_t>(match.start_row, top);
      const std::uint64_t last = std::min<std::uint64_t>(match.end_row, bottom - 1);
      for (std::uint64_t row = first; row <= last && row < bottom; ++row) {
        into.push_back({static_cast<std::uint16_t>(row - top),
                        row == match.start_row ? match.start_col : std::uint16_t{0},
                        row == match.end_row ? static_cast<std::uint16_t>(match.end_col + 1)
                                             : grid.columns});
      }
    }
  }
  render::TerminalRenderView& view = access->view;
  render::search_match_quad_list(view.vertices.search_match, grid,
                                 std::span<const render::CellSpan>(matches),
                                 render::search_match_color(palette_));
  render::search_match_quad_list(view.vertices.search_selected, grid,
                                 std::span<const render::CellSpan>(selected),
                                 render::search_selected_color(palette_));
  view.grid.search_match.upload(access->backend, view.vertices.search_match);
  view.grid.search_selected.upload(access->backend, view.vertices.search_selected);
}

void App::update_terminal_underlines(Session& session) {
  auto access = renderer_->terminal_view(session.id);
  if (!access) return;
  render::TerminalRenderView& view = access->view;
  render::draw_underlines(view.vertices.link, pane_local(session.pane_layout),
                          session.cell_metrics, session.underline_ranges, palette_.accent.rgba);
  view.grid.link.upload(access->backend, view.vertices.link);
}

void App::update_terminal_status(Session& session) {
  // The cards of sessions no longer shown go, with their slots.
  const std::vector<VisibleSession> shown =
      collect_visible_sessions(window_state_.dock_layout, window_state_.dock_root);
  for (std::size_t i = status_overlays_.size(); i-- > 0;) {
    const SessionId id = status_overlays_[i].session;
    if (id == session.id || std::ranges::any_of(shown, [id](const VisibleSession& v) {
          return v.session_id == id;
        })) {
      continue;
    }
    status_overlays_.erase(status_overlays_.begin() + static_cast<std::ptrdiff_t>(i));
    renderer_->remove_overlay(i, render::kSessionStatusLayer);
  }
  auto found = std::ranges::find_if(status_overlays_, [&](const StatusOverlayRecord& r) {
    return r.session == session.id;
  });
  if (found == status_overlays_.end()) {
    status_overlays_.push_back({session.id, std::nullopt});
    found = std::prev(status_overlays_.end());
  }
  std::optional<render::SessionStatusRecord> card;
  if (const std::optional<transport::SessionNotice>& notice = session.tracked_target) {
    const render::GridLayout& g = session.pane_layout;
    const render::SessionStatusView view{
        notice->text,
        notice->detail ? std::optional<std::string_view>(*notice->detail) : std::nullopt,
        notice->tone};
    card = render::draw_session_status_overlay(view, palette_, {g.x, g.y, g.width, g.height},
                                               session.cell_metrics, 0, session.font_size);
    if (notice->progress) card->progress = static_cast<float>(*notice->progress) / 100.0f;
  }
  if (card == found->card) return;
  found->card = std::move(card);
  const auto index = static_cast<std::uint64_t>(found - status_overlays_.begin());
  const std::optional<render::OverlayContent> content =
      found->card ? std::optional(render::status_overlay_content(*found->card, palette_))
                  : std::nullopt;
  if (renderer_->set_overlay(index, render::kSessionStatusLayer, content)) {
    redraw_requested_ = true;
  }
}

void App::layout_terminal_panes(bool resize_terminals) {
  const double scale = window_->scale_factor();
  struct Fit {
    DockPath path;
    std::size_t index;
    render::GridLayout layout;
  };
  std::vector<Fit> fits;
  const render::PixelRect content = content_rect();
  for (const DockLayoutEntry& entry : window_state_.dock_layout) {
    const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, entry.path);
    const std::optional<render::PixelRect> dock =
        layout_split_fractions(window_state_.dock_root, entry.path, content);
    if (leaf == nullptr || !dock) continue;
    const render::PixelRect rect = render::rect_below_top_band(*dock, scale);
    for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
      const Session& session = leaf->sessions[i];
      render::GridLayout layout;
      if (session.kind == kBrowserSessionKind) {
        layout = render::grid_layout(rect, session.cell_metrics, page_pane_padding(scale), 4, 4);
      } else if (session.kind == kTerminalSessionKind) {
        layout = render::grid_layout_uniform(
            rect, session.cell_metrics, terminal_pane_padding(palette_.edge_spacing, scale));
      } else {
        layout = render::grid_layout_uniform(rect, session.cell_metrics, page_pane_padding(scale));
      }
      fits.push_back({entry.path, i, layout});
    }
  }
  bool refit = false;
  bool resized = false;
  for (const Fit& fit : fits) {
    DockLeaf* leaf = leaf_at_path(window_state_.dock_root, fit.path);
    if (leaf == nullptr || fit.index >= leaf->sessions.size()) continue;
    Session& session = leaf->sessions[fit.index];
    switch (apply_layout(session, fit.layout, resize_terminals)) {
      case LayoutChange::Refit: refit = true; break;
      case LayoutChange::Resized: resized = true; break;
      default: break;
    }
  }
  if (resize_terminals && refit) {
    // The status card follows the pane's new size too.
    frame_dirty_ |= dirty::content | dirty::overlays | dirty::status;
    return;
  }
  if (resized) frame_dirty_ |= dirty::all;
}

void App::resize_terminal_views() {
  if (!renderer_) return;
  renderer_->resize(window_state_.client_width, window_state_.client_height,
                    window_->scale_factor());
  renderer_->layout_changed();
  window_state_.resize_surface(*renderer_);
  for (const auto& [path, index] :
       collect_dock_sessions(window_state_.dock_layout, window_state_.dock_root)) {
    DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
    if (leaf == nullptr) base::fatal("dock path missing");
    if (index >= leaf->sessions.size()) base::fatal("dock session missing");
    Session& session = leaf->sessions[index];
    const float line_height = session.kind == kTerminalSessionKind ? palette_.terminal_line_height
                                                                    : palette_.ui_line_height;
    session.cell_metrics =
        render::apply_line_height(renderer_->cell_metrics(session.font_size), line_height);
  }
}

}  // namespace vexa::app
