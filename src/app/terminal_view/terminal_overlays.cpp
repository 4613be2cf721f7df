/*
 * Rebuilds the quads that lie over or beside a terminal's text, one function for each kind. Each
 * looks up the session's render view, returns when there is none, fills that kind's vertex list
 * from the terminal's current state and uploads it. The functions do not depend on each other and
 * can run in any order. Rows from the terminal are absolute, so selection and search results are
 * set against the scroll offset before they become pixels.
 */
#include "app/terminal_view/terminal_overlays.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "app/input/scrollbar_gesture.h"
#include "app/terminal_view/pane_quads.h"
#include "app/terminal_view/search_matches.h"
#include "render/search_quads.h"
#include "render/shape_quads.h"

namespace vexa::app {

void update_terminal_scrollbar(Session& session, render::Renderer& renderer,
                               const render::UiPalette& palette) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::ColorVertex>& out = access->view.vertices.scrollbar;
  out.clear();
  const auto bar = session.terminal->scrollbar();
  // With no scrollbar, or no geometry for it, the list stays empty, and uploading it below removes
  // the old thumb.
  if (const auto g = bar ? scrollbar_geometry(*bar, session.pane_layout, renderer.scale())
                         : std::nullopt) {
    push_rect(out, g->x, g->thumb_top, g->width, g->thumb_length,
              render::ui_color(palette.terminal.scrollbar).rgba);
  }
  access->view.grid.scrollbar.upload(access->backend, out);
}

void update_terminal_selection_view(Session& session, render::Renderer& renderer,
                                    const render::UiPalette& palette) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::ColorVertex>& out = access->view.vertices.selection;
  out.clear();
  const auto selection = session.terminal->selection();
  const auto bar = session.terminal->scrollbar();
  if (selection) {
    const render::GridLayout& grid = session.pane_layout;
    // The first visible row; a terminal that reports no scrollbar is taken to start at row 0.
    const std::uint64_t first_row = bar ? bar->offset : 0;
    const render::Rgba color = render::ui_color(palette.terminal.highlight).rgba;
    const float cw = static_cast<float>(grid.cell_width);
    const float ch = static_cast<float>(grid.cell_height);
    // A selection over several rows arrives as one span per row, with the end column exclusive.
    for (const terminal::SelectionRowSpan& span :
         terminal::selection_row_spans(*selection, base::ColCount(grid.columns))) {
      const std::uint64_t span_row = span.row.value;
      // Rows above the view are sorted out before the subtraction, which is unsigned and would
      // wrap. With first row 100 and 24 rows, row 99 is skipped, row 110 is drawn as row 10, and
      // row 124 is skipped.
      if (span_row < first_row || span_row - first_row >= grid.rows || span.end <= span.first) {
        continue;
      }
      const auto row = static_cast<float>(span_row - first_row);
      // Columns 3 to 7 with cells 9 wide and a left padding of 4 give a quad at x 31 that is 36
      // wide.
      push_rect(out, static_cast<float>(grid.pad_left) + span.first.value * cw,
                static_cast<float>(grid.pad_top) + row * ch,
                static_cast<float>((span.end - span.first).value) * cw, ch, color);
    }
  }
  access->view.grid.selection.upload(access->backend, out);
}

// Sorts the visible matches into the selected one and the rest, because the two are drawn in
// different colours from separate batches.
void update_terminal_search_matches(Session& session, render::Renderer& renderer,
                                    const render::UiPalette& palette) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  std::vector<render::CellSpan> matches;
  std::vector<render::CellSpan> selected;
  const render::GridLayout grid = pane_local(session.pane_layout);
  const std::optional<terminal::SearchStatus> status = session.terminal->search_status();
  // Without a search this is a successful result holding an empty list, so the test below has to
  // look at the status as well. A failed lookup draws no matches.
  const auto found = status ? session.terminal->search_viewport_matches()
                            : std::expected<std::vector<terminal::SearchMatch>,
                                            terminal::TerminalError>{};
  if (status && found) {
    const auto bar = session.terminal->scrollbar();
    const SearchViewport viewport{bar ? bar->offset : 0, grid.columns, grid.rows};
    for (const terminal::SearchMatch& match : *found) {
      std::vector<render::CellSpan>& into = match.index == status->selected ? selected : matches;
      // One match can give several spans, or none, so they are appended as a group.
      const std::vector<render::CellSpan> spans = match_visible_spans(match, viewport);
      into.insert(into.end(), spans.begin(), spans.end());
    }
  }
  render::TerminalRenderView& view = access->view;
  render::search_match_quad_list(view.vertices.search_match, grid,
                                 std::span<const render::CellSpan>(matches),
                                 render::search_match_color(palette));
  render::search_match_quad_list(view.vertices.search_selected, grid,
                                 std::span<const render::CellSpan>(selected),
                                 render::search_selected_color(palette));
  // Both batches are uploaded each time, since moving to another match takes quads from one and
  // adds them to the other.
  view.grid.search_match.upload(access->backend, view.vertices.search_match);
  view.grid.search_selected.upload(access->backend, view.vertices.search_selected);
}

void update_terminal_underlines(Session& session, render::Renderer& renderer,
                                const render::UiPalette& palette) {
  auto access = renderer.terminal_view(session.id);
  if (!access) return;
  render::TerminalRenderView& view = access->view;
  // The ranges are those kept in the session; this only turns them into lines placed with the cell
  // metrics.
  render::draw_underlines(view.vertices.link, pane_local(session.pane_layout),
                          session.cell_metrics, session.underline_ranges, palette.accent.rgba);
  view.grid.link.upload(access->backend, view.vertices.link);
}

}  // namespace vexa::app
