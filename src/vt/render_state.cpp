// render_state: the dirty level and rows of one update, and the cursor in the viewport.
#include "vt/render_state.h"

#include <algorithm>

#include "vt/detail/terminal_parts.h"

namespace vexa::vt {

DirtyLevel RenderState::update(Terminal& terminal) {
  Screen& screen = detail::screen_of(terminal);
  Grid& grid = screen.grid();
  const std::size_t top = screen.viewport_top();
  const std::size_t offset = screen.viewport_offset();
  const bool moved = screen.take_viewport_changed() || top != view_top_;
  bool full = full_ || moved || screen.alternate_active() != alternate_ || grid.cols() != cols_ ||
              grid.rows() != rows_count_;
  bool any = false;
  for (std::uint16_t y = 0; y < grid.rows() && !any; ++y) any = grid.dirty(y);
  // Scrolled back, the page's top rows show lower down the viewport, and the rows above them
  // hold history: a change on the page redraws the whole view while any of it is in sight,
  // and nothing once the view holds history only.
  if (offset != 0 && any) {
    if (offset < grid.rows()) full = true;
    any = false;
  }
  rows_.clear();
  for (std::uint16_t y = 0; y < grid.rows(); ++y) {
    if (full || (any && grid.dirty(y))) rows_.push_back(Row(y));
  }
  grid.clear_dirty();
  full_ = false;
  alternate_ = screen.alternate_active();
  view_top_ = top;
  cols_ = grid.cols();
  rows_count_ = grid.rows();
  if (full) return DirtyLevel::full;
  return rows_.empty() ? DirtyLevel::none : DirtyLevel::partial;
}

std::optional<RenderCursor> RenderState::cursor(const Terminal& terminal) {
  const Screen& screen = detail::screen_of(terminal);
  const Modes& modes = screen.modes();
  if (!modes.cursor_visible) return std::nullopt;
  const CursorState& c = screen.cursor();
  const std::size_t y = c.y + screen.viewport_offset();
  if (y >= screen.rows()) return std::nullopt;
  RenderCursor out;
  out.x = Col(std::min<std::uint16_t>(c.x, static_cast<std::uint16_t>(screen.cols() - 1)));
  out.y = Row(static_cast<std::uint32_t>(y));
  out.wide = screen.grid().row(c.y)[out.x.value].has(Cell::wide);
  out.style = screen.cursor_style();
  // DECSET 12 and DECSCUSR both set this; it is what the cursor does now.
  out.blinking = modes.cursor_blink;
  return out;
}

}  // namespace vexa::vt
