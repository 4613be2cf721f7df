/*
 * Keeps the composition and the last accepted caret rectangle, and reports or forwards only
 * changes to them. caret_area computes the rectangle that place_caret then compares and hands to
 * the window.
 */
#include "app/input/ime_state.h"

#include <cmath>
#include <limits>
#include <utility>

namespace vexa::app {

namespace {

std::int32_t to_pixel(double value) {
  // The range is checked before the cast, because converting a double too large for the integer
  // type is undefined.
  const double rounded = std::round(value);
  if (rounded <= 0) return 0;
  if (rounded >= std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

bool same_area(const ImeRequest::Area& a, const ImeRequest::Area& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void ImeState::enable(WindowHandle& window) {
  enabled_ = window.set_ime_state({ImeRequest::Enable{}});
}

bool ImeState::compose(std::string_view preedit, bool at_terminal) {
  if (at_terminal && !preedit.empty()) {
    if (preedit_ == preedit) return false;
    preedit_ = std::string(preedit);
    return true;
  }
  // Clears the composition and tells in one step whether there was one, so ending it a second time
  // returns false.
  return std::exchange(preedit_, std::nullopt).has_value();
}

void ImeState::place_caret(const ImeRequest::Area& area, WindowHandle& window) {
  if (caret_ && same_area(*caret_, area)) return;
  // Remembered only when the window accepts it; a refused rectangle is offered again on the next
  // call, even if it has not moved.
  if (window.set_ime_state({area})) caret_ = area;
}

std::optional<ImeRequest::Area> caret_area(const Session& session) {
  if (!session.terminal) return std::nullopt;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> cell;
  if (session.cursor) {
    cell = std::pair{session.cursor->x, session.cursor->y};
  } else {
    cell = cursor_cell(*session.terminal);
  }
  if (!cell) return std::nullopt;
  const render::GridLayout& pane = session.pane_layout;
  // Summed as double, so large values reach to_pixel's clamp without integer overflow. Pane at
  // 100, padding 4, column 3 and cells 8 wide give 128.
  const double left = double(pane.x) + pane.pad_left + double(cell->first) * pane.cell_width;
  const double top = double(pane.y) + pane.pad_top + double(cell->second) * pane.cell_height;
  return ImeRequest::Area{to_pixel(left), to_pixel(top),
                          static_cast<std::int32_t>(pane.cell_width),
                          static_cast<std::int32_t>(pane.cell_height)};
}

}  // namespace vexa::app
