// terminal_selection: the binding's selection, its gesture, and keeping both on their text
// when the history drops lines or a resize reflows it.
#include "terminal/terminal_impl.h"

namespace vexa::terminal {

namespace {

vt::TextPoint to_vt(ScreenPoint p) { return {p.row, p.column}; }
ScreenPoint from_vt(vt::TextPoint p) { return {p.row, p.col}; }

std::optional<Selection> from_vt(const std::optional<vt::SelectionRange>& r) {
  if (!r) return std::nullopt;
  return Selection{from_vt(r->start), from_vt(r->end)};
}

vt::GestureGeometry to_vt(const GestureGeometry& g) {
  return {g.columns, g.cell_width, g.left_padding, g.grid_bottom};
}

GestureDrag drag_result(const vt::SelectionGesture::Drag& d) {
  return {d.changed, from_vt(d.selection), static_cast<std::uint8_t>(d.autoscroll)};
}

}  // namespace

std::vector<SelectionRowSpan> selection_row_spans(const Selection& s, base::ColCount columns) {
  std::vector<SelectionRowSpan> out;
  for (const vt::RowSpan& span : vt::selection_row_spans({to_vt(s.start), to_vt(s.end)}, columns)) {
    out.push_back({span.row, span.first, span.end});
  }
  return out;
}

std::expected<void, TerminalError> Terminal::set_selection(ScreenPoint start, ScreenPoint end) {
  if (impl_->engine.total_rows().value == 0) {
    return std::unexpected(TerminalError{TerminalError::Kind::TerminalOp, "selection"});
  }
  impl_->selection = vt::ordered(to_vt(start), to_vt(end));
  impl_->follower.refresh();
  impl_->render_state.mark_full();
  return {};
}

std::optional<Selection> Terminal::selection() const { return from_vt(impl_->selection); }

void Terminal::clear_selection() {
  impl_->selection.reset();
  impl_->follower.refresh();
  impl_->render_state.mark_full();
}

std::expected<std::string, TerminalError> Terminal::selection_text() const {
  if (!impl_->selection) return std::string();
  return vt::selection_text(impl_->engine, *impl_->selection);
}

std::optional<Selection> Terminal::select_word_at(base::Row row, base::Col column) const {
  return from_vt(vt::word_at(impl_->engine, {row, column}));
}

std::optional<Selection> Terminal::select_line_at(base::Row row, base::Col column) const {
  return from_vt(vt::line_at(impl_->engine, {row, column}));
}

GesturePress Terminal::gesture_press(ScreenPoint point, float x, float y, float repeat_distance,
                                     std::chrono::nanoseconds repeat_interval,
                                     std::chrono::nanoseconds time) {
  auto p = impl_->gesture.press(impl_->engine, to_vt(point), x, y, repeat_distance,
                                repeat_interval, time);
  return {p.by_click_count, from_vt(p.selection)};
}

std::expected<GestureDrag, TerminalError> Terminal::gesture_drag(base::Row row, base::Col column,
                                                                 float x, float y,
                                                                 const GestureGeometry& g) {
  return drag_result(impl_->gesture.drag(impl_->engine, {row, column}, x, y, to_vt(g)));
}

std::expected<GestureDrag, TerminalError> Terminal::gesture_autoscroll_tick(
    base::Row row, base::Col column, float x, float y, const GestureGeometry& g) {
  const vt::Row top = impl_->engine.viewport_top();
  auto d = impl_->gesture.autoscroll_tick(impl_->engine, {row, column}, x, y, to_vt(g));
  if (impl_->engine.viewport_top() != top) impl_->render_state.mark_full();
  return drag_result(d);
}

GestureRelease Terminal::gesture_release(std::optional<ScreenPoint> point) {
  std::optional<vt::TextPoint> p;
  if (point) p = to_vt(*point);
  auto r = impl_->gesture.release(p);
  return {from_vt(r.selection), r.dragged};
}

void Terminal::gesture_reset() { impl_->gesture.reset(); }

void Terminal::Impl::RowFollower::history_dropped(vt::RowCount lines) {
  impl->search.history_dropped(lines);
  if (impl->selection) impl->selection = vt::after_history_dropped(*impl->selection, lines);
  refresh();
}

void Terminal::Impl::RowFollower::reflowed(const vt::ReflowMap& map) {
  impl->search.reflowed(map);
  if (impl->selection) impl->selection = vt::after_reflow(*impl->selection, map);
  refresh();
}

void Terminal::Impl::RowFollower::refresh() {
  follow_lines(impl->selection.has_value() || !impl->search.matches().empty());
}

}  // namespace vexa::terminal
