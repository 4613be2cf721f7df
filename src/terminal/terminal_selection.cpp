// terminal_selection: the binding's selection, its gesture, and keeping both on their text
// when the history drops lines.
#include "terminal/terminal.h"

namespace vexa::terminal {

namespace {

vt::TextPoint to_vt(ScreenPoint p) { return {vt::Row(p.row), vt::Col(p.column)}; }
ScreenPoint from_vt(vt::TextPoint p) { return {p.row.value, p.col.value}; }

vt::GestureGeometry to_vt(const GestureGeometry& g) {
  return {vt::ColCount(g.columns), g.cell_width, g.left_padding, g.grid_bottom};
}

std::optional<Selection> from_vt(const std::optional<vt::SelectionRange>& r) {
  if (!r) return std::nullopt;
  return Selection{from_vt(r->start), from_vt(r->end)};
}

GestureDrag drag_result(const vt::SelectionGesture::Drag& d) {
  return {d.changed, from_vt(d.selection), static_cast<std::uint8_t>(d.autoscroll)};
}

}  // namespace

std::vector<SelectionRowSpan> selection_row_spans(const Selection& s, std::uint16_t columns) {
  std::vector<SelectionRowSpan> out;
  for (const vt::RowSpan& span :
       vt::selection_row_spans({to_vt(s.start), to_vt(s.end)}, vt::ColCount(columns))) {
    out.push_back({span.row.value, span.first.value, span.end.value});
  }
  return out;
}

std::expected<void, TerminalError> Terminal::set_selection(ScreenPoint start, ScreenPoint end) {
  if (engine_.total_rows().value == 0) {
    return std::unexpected(TerminalError{TerminalError::Kind::TerminalOp, "selection"});
  }
  selection_ = vt::ordered(to_vt(start), to_vt(end));
  render_state_.mark_full();
  return {};
}

std::optional<Selection> Terminal::selection() const { return from_vt(selection_); }

void Terminal::clear_selection() {
  selection_.reset();
  render_state_.mark_full();
}

std::expected<std::string, TerminalError> Terminal::selection_text() const {
  if (!selection_) return std::string();
  return vt::selection_text(engine_, *selection_);
}

std::optional<Selection> Terminal::select_word_at(std::uint32_t row,
                                                  std::uint16_t column) const {
  return from_vt(vt::word_at(engine_, to_vt(ScreenPoint{row, column})));
}

std::optional<Selection> Terminal::select_line_at(std::uint32_t row,
                                                  std::uint16_t column) const {
  return from_vt(vt::line_at(engine_, to_vt(ScreenPoint{row, column})));
}

GesturePress Terminal::gesture_press(ScreenPoint point, float x, float y, float repeat_distance,
                                     std::chrono::nanoseconds repeat_interval,
                                     std::chrono::nanoseconds time) {
  auto p = gesture_.press(engine_, to_vt(point), x, y, repeat_distance, repeat_interval, time);
  return {p.by_click_count, from_vt(p.selection)};
}

std::expected<GestureDrag, TerminalError> Terminal::gesture_drag(std::uint32_t row,
                                                                 std::uint16_t column, float x,
                                                                 float y,
                                                                 const GestureGeometry& g) {
  return drag_result(gesture_.drag(engine_, to_vt(ScreenPoint{row, column}), x, y, to_vt(g)));
}

std::expected<GestureDrag, TerminalError> Terminal::gesture_autoscroll_tick(
    std::uint32_t row, std::uint16_t column, float x, float y, const GestureGeometry& g) {
  const vt::Row top = engine_.viewport_top();
  auto d = gesture_.autoscroll_tick(engine_, to_vt(ScreenPoint{row, column}), x, y, to_vt(g));
  if (engine_.viewport_top() != top) render_state_.mark_full();
  return drag_result(d);
}

GestureRelease Terminal::gesture_release(std::optional<ScreenPoint> point) {
  std::optional<vt::TextPoint> p;
  if (point) p = to_vt(*point);
  auto r = gesture_.release(p);
  return {from_vt(r.selection), r.dragged};
}

void Terminal::RowFollower::history_dropped(vt::RowCount lines) {
  terminal->search_.history_dropped(lines);
  std::optional<vt::SelectionRange>& sel = terminal->selection_;
  if (sel) sel = vt::after_history_dropped(*sel, lines);
}

void Terminal::RowFollower::reflowed(const vt::ReflowMap& map) {
  terminal->search_.reflowed(map);
  std::optional<vt::SelectionRange>& sel = terminal->selection_;
  if (sel) sel = vt::after_reflow(*sel, map);
}

}  // namespace vexa::terminal
